// The capture-source steps: a capture the camera program renders is adopted and matches the
// in-process render, an edit makes it stale, a new capture renews it, the other channel comes
// from the same capture, the folder loads back, and switching off removes the folders.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "app/defect/session_files.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/page_prelude.hpp"
#include "app/selftest/simulate.hpp"
#include "common/format.hpp"
#include "snap/capture.hpp"

namespace quev::app::selftest {

namespace {

using defect::DefectPanel;
namespace fs = std::filesystem;

// The capture "snap-camera" or "snap-resnap" adopted, for the later steps.
struct captureRef {
  std::shared_ptr<const core::GrayImage> image;
  std::string folder;
};

// The automatic tiny defects of a model load.
constexpr int64_t kAutoStrokes = 10;
constexpr std::string_view kProducerPrefix = "quev-camera";

checkResult fail(std::string msg) { return {{}, std::move(msg)}; }

// The stat error of the file, empty when it is there.
std::string statError(const fs::path& file) {
  struct stat sb {};
  if (::stat(file.c_str(), &sb) == 0) return {};
  return common::SystemError("stat", file.string(), errno).Message();
}

bool hasFrame(const DefectPanel& p, int channel, const char* kind) {
  return p.snapSrc.frames.contains({channel, kind});
}

const core::GrayImage* testImage(const DefectPanel& p) { return p.test.get(); }

bool equalsRender(const App& a, const DefectPanel& p, int channel) {
  const core::GrayImage sim = simulate(a, p, channel);
  return equalImages(testImage(p), &sim);
}

selftestStep snapCamera(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-camera",
      [](App& a, DefectPanel& p) {
        showDefectPage(a);
        lightsOn(a);
        quietRed(p);
        p.clearSelection();
        p.SetPaletteTool(ui::PaletteNone);
        p.ModelLoaded();
        p.Activate();
        if (a.Viewer) a.Viewer->Fit();
        p.requestSnap();
      },
      [ref](Selftest& st, DefectPanel& p) -> checkResult {
        if (p.svc->findCameraExe().empty())
          return fail("snap-camera: camera program not found (build camera next to the program)");
        const defect::snapSource& s = p.snapSrc;
        if (!s.on || !s.meta) return fail("snap-camera: capture not adopted");
        if (!p.lastReport || !p.test) return fail("snap-camera: report or test image missing");
        for (const char* file : {"snap.json", "red.png", "red-good.png"})
          if (std::string err = statError(fs::path(s.srcDir) / file); !err.empty())
            return fail(fmt::format("snap-camera: {} missing: {}", file, err));
        const snap::Meta& m = *s.meta;
        if (!m.Producer.starts_with(kProducerPrefix))
          return fail(fmt::format("snap-camera: producer {}, want quev-camera*", common::Quote(m.Producer)));
        const std::string& scene = st.a.Scene ? st.a.Scene->Info.ID : std::string();
        if (m.Model.ID != scene)
          return fail(fmt::format("snap-camera: model {}, want {}", common::Quote(m.Model.ID), common::Quote(scene)));
        if (static_cast<int64_t>(m.Recipe.Defects.size()) != kAutoStrokes)
          return fail(fmt::format("snap-camera: {} recipe defects, want {}", m.Recipe.Defects.size(), kAutoStrokes));
        if (p.snapStale()) return fail("snap-camera: capture reported stale right after the snap");
        if (!hasFrame(p, 0, "test") || !hasFrame(p, 0, "good"))
          return fail("snap-camera: red test/good images not cached");
        if (!equalsRender(st.a, p, 0)) return fail("snap-camera: snapped image differs from the in-process render");
        int64_t detected = 0;
        for (const defect::strokeEntry& e : p.strokes)
          if (e.gv && p.strokeDetected(*e.gv)) ++detected;
        if (detected < 9) return fail(fmt::format("snap-camera: {} auto strokes detected, want >= 9", detected));
        const int64_t extra = static_cast<int64_t>(p.lastReport->Defects.size()) - detected;
        if (extra > 6) return fail(fmt::format("snap-camera: {} extra defects, want <= 6", extra));
        ref->image = p.test;
        ref->folder = s.srcDir;
        return {{{"defects", p.lastReport->Defects.size()},
                 {"detected", detected},
                 {"extraDefects", extra},
                 {"equalToSimulation", true},
                 {"dir", s.srcDir}},
                ""};
      });
}

selftestStep snapStale(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-stale",
      [](App&, DefectPanel& p) {
        if (!p.strokes.empty() && p.strokes.front().gv) p.strokes.front().gv->Radius += 2;
        ++p.renderRev;
        p.requestRun();
      },
      [ref](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.snapStale()) return fail("snap-stale: capture not reported stale after the edit");
        if (p.test != ref->image) return fail("snap-stale: test image changed before the next snap");
        return {{{"stale", true}}, ""};
      });
}

selftestStep snapResnap(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-resnap", [](App&, DefectPanel& p) { p.requestSnap(); },
      [ref](Selftest& st, DefectPanel& p) -> checkResult {
        if (p.snapStale()) return fail("snap-resnap: capture still stale after the snap");
        if (p.test == ref->image) return fail("snap-resnap: test image pointer unchanged");
        if (equalImages(testImage(p), ref->image.get())) return fail("snap-resnap: snapped image unchanged after the edit");
        if (!equalsRender(st.a, p, 0)) return fail("snap-resnap: snapped image differs from the in-process render");
        ref->image = p.test;
        ref->folder = p.snapSrc.srcDir;
        return {{{"equalToSimulation", true}}, ""};
      });
}

selftestStep snapChannel(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-channel",
      [](App&, DefectPanel& p) {
        p.channel = 1;
        ++p.renderRev;
        p.requestRun();
      },
      [ref](Selftest& st, DefectPanel& p) -> checkResult {
        if (!hasFrame(p, 1, "test")) return fail("snap-channel: green test image not cached");
        if (std::string err = statError(fs::path(p.snapSrc.srcDir) / "green.png"); !err.empty())
          return fail("snap-channel: green.png missing: " + err);
        if (p.snapStale()) return fail("snap-channel: channel switch reported as an edit");
        if (!equalsRender(st.a, p, 1)) return fail("snap-channel: snapped image differs from the in-process render");
        if (equalImages(testImage(p), ref->image.get())) return fail("snap-channel: green image equals the red image");
        return {{{"equalToSimulation", true}}, ""};
      });
}

selftestStep snapLoad(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-load",
      [ref](App&, DefectPanel& p) {
        p.channel = 0;
        p.strokes.clear();
        p.snapSrc.path = ref->folder;
        p.snapSrc.pathAuto = false;
        p.requestSnapLoad(ref->folder);
      },
      [ref](Selftest&, DefectPanel& p) -> checkResult {
        const defect::snapSource& s = p.snapSrc;
        if (!s.on) return fail("snap-load: capture not adopted");
        if (s.srcDir != ref->folder)
          return fail(fmt::format("snap-load: srcDir {}, want {}", common::Quote(s.srcDir), common::Quote(ref->folder)));
        if (s.workDir != ref->folder) return fail("snap-load: a new work folder was created");
        if (static_cast<int64_t>(p.strokes.size()) != kAutoStrokes)
          return fail(fmt::format("snap-load: {} strokes, want {}", p.strokes.size(), kAutoStrokes));
        for (size_t i = 0; i < p.strokes.size(); ++i)
          if (!p.strokes[i].gv || p.strokes[i].isAuto)
            return fail(fmt::format("snap-load: stroke {} not imported from the capture", i));
        if (p.snapStale()) return fail("snap-load: loaded capture reported stale");
        if (!p.lastReport) return fail("snap-load: no report");
        if (!equalImages(testImage(p), ref->image.get()))
          return fail("snap-load: loaded image differs from the snapped image");
        return {{{"strokes", p.strokes.size()}}, ""};
      });
}

selftestStep snapOff(std::shared_ptr<captureRef> ref) {
  return defectPageStep(
      "snap-off", [](App&, DefectPanel& p) { p.setSnapOff(); },
      [ref](Selftest& st, DefectPanel& p) -> checkResult {
        if (p.snapSrc.on) return fail("snap-off: capture still on");
        if (!equalsRender(st.a, p, 0)) return fail("snap-off: in-process render differs from the simulation");
        p.resetSnap();
        if (!p.snapSrc.owned.empty()) return fail("snap-off: owned folders left");
        if (!ref->folder.empty() && statError(ref->folder).empty())
          return fail(fmt::format("snap-off: capture folder {} still exists", common::Quote(ref->folder)));
        return {{{"cleaned", true}}, ""};
      });
}

}  // namespace

std::vector<selftestStep> snapSteps(Selftest& st) {
  // Everything the self-test writes stays in its output folder, the capture jobs' work folders too.
  defect::setCaptureTempRoot(st.out);
  auto ref = std::make_shared<captureRef>();
  return {snapCamera(ref), snapStale(ref), snapResnap(ref), snapChannel(ref), snapLoad(ref), snapOff(ref)};
}

}  // namespace quev::app::selftest
