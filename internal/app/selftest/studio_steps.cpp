// The studio's output steps: a capture the camera program renders and its reading back, the same
// with a strong warp that the good sample must not follow, and the scenario file saved, the page
// scrambled and the file loaded again.
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "app/defect/warp_presets.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/page_prelude.hpp"
#include "app/selftest/pages.hpp"
#include "app/selftest/simulate.hpp"
#include "app/selftest/verbs.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/scenario.hpp"
#include "common/format.hpp"
#include "core/defect_pair.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::app::selftest {

namespace {

using defect::DefectPanel;
namespace fs = std::filesystem;

constexpr std::string_view kProducerPrefix = "quev-camera";

checkResult fail(std::string msg) { return {{}, std::move(msg)}; }

// "%+v" of the records the messages print.
std::string fieldsText(const snap::Warp& w) {
  return record({{"Tx", g(w.Tx)},
                 {"Ty", g(w.Ty)},
                 {"ThetaDeg", g(w.ThetaDeg)},
                 {"Scale", g(w.Scale)},
                 {"ShearX", g(w.ShearX)},
                 {"ShearY", g(w.ShearY)},
                 {"TiltX", g(w.TiltX)},
                 {"TiltY", g(w.TiltY)},
                 {"BendAmplitude", g(w.BendAmplitude)},
                 {"BendWavelength", g(w.BendWavelength)}});
}

std::string fieldsText(const core::SensorNoise& n) {
  return record({{"ReadSigma", g(n.ReadSigma)}, {"ShotGain", g(n.ShotGain)}, {"Seed", std::to_string(n.Seed)}});
}

bool equalFrame(const snap::Frame& f, const core::GrayImage& g) { return f.Pix == g.Data; }

// The page's good sample of red: defect-free, unwarped, with the good sample's noise.
core::GrayImage goodRender(const App& a, const DefectPanel& p) {
  if (!a.Scene) return {};
  return core::RenderGoodSample(a.Scene->Light, a.Light.Clone(), 0, core::GoodSampleNoise(p.noise));
}

// The page's test image of red without the misalignment warp.
core::GrayImage nominalRender(const App& a, const DefectPanel& p) {
  if (!a.Scene) return {};
  return core::RenderDefectPair(a.Scene->Light, a.Light.Clone(), 0, p.sceneStrokes(), p.gvStrokes(),
                                p.noise.ReadSigma, p.noise.ShotGain, p.noise.Seed)
      .Test;
}

// Red with its good sample, the whole capture, into dir.
void redCaptureTo(DefectPanel& p, const fs::path& dir) {
  defect::studioOutput& o = p.studio;
  o.chInit = true;
  o.channels = {true, false, false};
  o.good = true;
  o.recipe = false;
  o.dir = dir.string();
  p.requestSaveCapture();
}

// The last save as the output section reported it, then its description read back.
common::Result<snap::LoadedMeta> savedCapture(const DefectPanel& p, std::string_view step, std::string* err) {
  const defect::studioOutput& o = p.studio;
  if (!o.last || o.msgErr) {
    *err = fmt::format("{}: {} {}", step, o.msgKey, o.msgText);
    return common::Fail(common::Error(*err));
  }
  auto lm = snap::ReadMeta(o.dir);
  if (!lm) *err = fmt::format("{}: {}", step, lm.error().Message());
  return lm;
}

void identityWarp(DefectPanel& p) { p.warp = core::WarpParams{}; }

selftestStep studioSave(const fs::path& out) {
  return defectPageStep(
      "studio-save",
      [out](App& a, DefectPanel& p) {
        pageStep(defect::kPageID)(a);
        redCaptureTo(p, out / "studio-capture");
      },
      [](Selftest& st, DefectPanel& p) -> checkResult {
        std::string err;
        auto lm = savedCapture(p, "studio-save", &err);
        if (!lm) return fail(err);
        const snap::Meta& m = lm->Meta;
        if (!m.Producer.starts_with(kProducerPrefix))
          return fail(fmt::format("studio-save: producer {}, want the quev-camera prefix (camera renders the images)",
                                  common::Quote(m.Producer)));
        const int64_t w = st.a.Scene ? st.a.Scene->W : 0, h = st.a.Scene ? st.a.Scene->H : 0;
        if (m.Width != w || m.Height != h)
          return fail(fmt::format("studio-save: size {}x{}, want {}x{}", m.Width, m.Height, w, h));
        const size_t strokes = p.gvStrokes().size();
        if (m.Recipe.Defects.size() != strokes)
          return fail(fmt::format("studio-save: {} recipe defects, want {}", m.Recipe.Defects.size(), strokes));
        for (const char* kind : {"test", "good"}) {
          auto img = snap::ReadImage(lm->Folder, m, "red", kind);
          if (!img) return fail("studio-save: " + img.error().Message());
          if (img->Width != w || img->Height != h)
            return fail(fmt::format("studio-save: {} image {}x{}, want {}x{}", kind, img->Width, img->Height, w, h));
        }
        if (m.FindImage("green", "test")) return fail("studio-save: green test image was written");
        return {{{"dir", lm->Folder.string()}, {"images", m.Images.size()}, {"defects", m.Recipe.Defects.size()}},
                ""};
      });
}

selftestStep studioWarp(const fs::path& out) {
  return defectPageStep(
      "studio-warp",
      [out](App& a, DefectPanel& p) {
        pageStep(defect::kPageID)(a);
        identityWarp(p);
        defect::copyGeometry(p.warp, defect::warpPresetByID("severe"));
        const core::WarpParams lift = defect::warpPresetByID("lift");
        p.warp.TiltX = lift.TiltX;
        p.warp.TiltY = lift.TiltY;
        p.warp.BendAmplitude = lift.BendAmplitude;
        p.warp.BendWavelength = lift.BendWavelength;
        ++p.renderRev;
        p.scrollToWarp = true;
        if (a.Viewer) a.Viewer->Fit();
        // The view shows the warped render, as a person setting the warp would see it.
        p.requestRun();
        redCaptureTo(p, out / "studio-warp-capture");
      },
      [](Selftest& st, DefectPanel& p) -> checkResult {
        std::string err;
        auto lm = savedCapture(p, "studio-warp", &err);
        if (!lm) return fail(err);
        const snap::Meta& m = lm->Meta;
        const core::WarpParams lift = defect::warpPresetByID("lift");
        const std::optional<snap::Warp>& w = m.Recipe.Warp;
        if (!w || w->Tx != 40 || w->Ty != 25 || w->TiltX != lift.TiltX || w->BendAmplitude != lift.BendAmplitude)
          return fail("studio-warp: capture description carries warp " + (w ? fieldsText(*w) : std::string("<nil>")));
        auto test = snap::ReadImage(lm->Folder, m, "red", "test");
        if (!test) return fail("studio-warp: " + test.error().Message());
        if (!equalFrame(*test, simulate(st.a, p, 0)))
          return fail("studio-warp: the camera test image differs from the in-process render");
        if (equalFrame(*test, nominalRender(st.a, p))) return fail("studio-warp: the warped capture equals the nominal one");
        auto good = snap::ReadImage(lm->Folder, m, "red", "good");
        if (!good) return fail("studio-warp: " + good.error().Message());
        if (!equalFrame(*good, goodRender(st.a, p))) return fail("studio-warp: the good sample moved with the warp");
        return {{{"dir", lm->Folder.string()}, {"warp", defect::warpSummary(*w)}}, ""};
      });
}

selftestStep studioWarpReset() {
  return defectPageStep("studio-warp-reset", [](App&, DefectPanel& p) {
    identityWarp(p);
    ++p.renderRev;
  });
}

// What the scenario step's enter did, for its check.
struct scenarioRun {
  std::optional<common::Error> saveErr;
  core::SensorNoise noise;
  size_t strokes = 0;
  studio::scenarioMsg load;
};

selftestStep studioScenario(const fs::path& out) {
  auto run = std::make_shared<scenarioRun>();
  const fs::path folder = out / "studio-scenario";
  const std::string path = (folder / snap::kScenarioFile).string();
  return defectPageStep(
      "studio-scenario",
      [run, path](App& a, DefectPanel& p) {
        pageStep(defect::kPageID)(a);
        p.noise = core::SensorNoise{2, 0.02, 5};
        p.radius = 19;
        if (!p.strokes.empty()) p.strokes.front().enabled = false;
        p.studio.scen.path = path;
        p.studio.scen.pathAuto = false;
        *run = scenarioRun{};
        if (auto st = studio::saveScenario(p, path); !st) run->saveErr = st.error();
        run->noise = p.noise;
        run->strokes = p.strokes.size();
        p.noise = core::SensorNoise{0, 0, 1};
        p.radius = 7;
        p.strokes.clear();
        run->load = studio::loadScenario(p, path);
        ++p.renderRev;
      },
      [run, folder, path](Selftest& st, DefectPanel& p) -> checkResult {
        if (run->saveErr) return fail("studio-scenario: save: " + run->saveErr->Message());
        const studio::scenarioMsg& l = run->load;
        if (l.key != "studio.scen.loaded" || l.err)
          return fail(fmt::format("studio-scenario: load {} {} (err {})", common::Quote(l.key), common::Quote(l.text),
                                  l.err));
        if (p.noise != run->noise)
          return fail(fmt::format("studio-scenario: noise {}, want {}", fieldsText(p.noise), fieldsText(run->noise)));
        if (p.radius != 19) return fail(fmt::format("studio-scenario: radius {:.1f}, want 19", p.radius));
        if (p.strokes.size() != run->strokes)
          return fail(fmt::format("studio-scenario: {} strokes, want {}", p.strokes.size(), run->strokes));
        if (!p.strokes.empty() && p.strokes.front().enabled)
          return fail("studio-scenario: the disabled stroke came back enabled");
        auto lm = snap::ReadMeta(folder);
        if (!lm) return fail("studio-scenario: read description: " + lm.error().Message());
        auto frames = studio::localFrames(st.a.Scene, &lm->Meta, 0, {"test", "good"});
        if (!frames) return fail("studio-scenario: render: " + frames.error().Message());
        const auto test = frames->find({0, "test"});
        if (test == frames->end() || !test->second) return fail("studio-scenario: no test image");
        if (!equalImages(test->second, simulate(st.a, p, 0)))
          return fail("studio-scenario: the scenario test image differs from the in-process render");
        const auto good = frames->find({0, "good"});
        if (good == frames->end() || !good->second) return fail("studio-scenario: no good image");
        if (!equalImages(good->second, goodRender(st.a, p)))
          return fail("studio-scenario: the scenario good image differs from the in-process render");
        struct stat sb {};
        const int64_t bytes = ::stat(path.c_str(), &sb) == 0 ? static_cast<int64_t>(sb.st_size) : 0;
        return {{{"bytes", bytes}, {"strokes", p.strokes.size()}}, ""};
      });
}

}  // namespace

std::vector<selftestStep> studioSteps(Selftest& st) {
  const fs::path out = st.out;
  return {studioSave(out), studioWarp(out), studioWarpReset(), studioScenario(out)};
}

}  // namespace quev::app::selftest
