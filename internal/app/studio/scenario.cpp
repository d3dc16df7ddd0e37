// The scenario of the synthesis page: defaults, snapshot, reading, saving and autosave.
#include "app/studio/scenario.hpp"

#include <system_error>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "common/fsio.hpp"
#include "common/timefmt.hpp"
#include "common/utf8.hpp"
#include "model/ref.hpp"
#include "snap/capture.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::app::studio {

namespace fs = std::filesystem;
using defect::DefectPanel;

namespace {

bool armedHere(const DefectPanel& p) {
  const defect::scenarioState& sc = p.studio.scen;
  return p.mode == defect::defectModeSynth && sc.init && sc.remember && sc.armed && p.a.Scene;
}

// Whether autosave may write to path: nothing there yet, or a scenario or description of the
// loaded model and size. Anything else belongs to someone else.
bool fitsLoadedModel(const DefectPanel& p, const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return true;  // a path that cannot hold a file fails on the write
  auto s = readScenarioPath(path);
  const model::Scene& scene = *p.a.Scene;
  return s && s->Model.ID == scene.Info.ID && s->Width == scene.W && s->Height == scene.H;
}

}  // namespace

std::string defaultScenarioPath(const model::Scene& scene) {
  return (fs::path(defaultCaptureDir(&scene)) / snap::kScenarioFile).string();
}

void ensureScenarioDefaults(DefectPanel& p) {
  defect::scenarioState& sc = p.studio.scen;
  if (!sc.init) {
    sc.init = true;
    sc.pathAuto = true;
    sc.remember = !p.a.selftest;
  }
  if (sc.pathAuto && p.a.Scene) sc.path = defaultScenarioPath(*p.a.Scene);
}

snap::Scenario scenarioSnapshot(DefectPanel& p) {
  const App& a = p.a;
  defect::scenarioState& sc = p.studio.scen;
  if (sc.created.empty()) sc.created = common::FormatRfc3339Local(std::chrono::system_clock::now());
  snap::Scenario s;
  s.Producer = std::string(kStudioHello);
  s.Created = sc.created;
  if (!a.Scene) return s;
  s.Model = model::Ref(a.Scene->Info);
  s.Width = a.Scene->W;
  s.Height = a.Scene->H;
  s.Recipe = snap::NewRecipe(p.productOpts, a.Light.Clone(), p.noise, {}, {}).WithWarp(p.warp);
  s.Strokes.reserve(p.strokes.size());
  for (const defect::strokeEntry& e : p.strokes) {
    snap::StrokeEntry w;
    w.Enabled = e.enabled;
    w.Auto = e.isAuto;
    if (e.gv) w.GV = snap::WireDefect(*e.gv);
    else if (e.scene) w.Scene = snap::WireScene(*e.scene);
    else continue;
    s.Strokes.push_back(std::move(w));
  }
  snap::Studio st;
  st.View = p.viewKind;
  st.Channel = snap::ChannelName(p.channel);
  st.ShowMarks = p.showMarks;
  st.Tool = p.tool;
  st.Brush = {p.radius,     p.deltaGv,   p.softness, p.amplitude,         p.relativePct, p.targetBright, p.targetDark,
              p.profile,    p.grain,     p.foreignMaterial, p.contaminationFact, p.useColor, p.color};
  st.Random = {p.randomCount,     p.randomSeed,     p.randomKind,     p.randomShape,    p.randomRadiusMin,
               p.randomRadiusMax, p.randomValueMin, p.randomValueMax, p.randomMaterial};
  st.Auto = {p.autoCount, p.autoSeed, p.strokeSeed, p.productLenScale, p.productDraw};
  const defect::studioOutput& out = p.studio;
  st.Output = {out.dir, out.channels, out.good, out.recipe};
  s.Studio = std::move(st);
  return s;
}

common::Result<snap::Scenario> readScenarioPath(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st))
    return std::unexpected(common::Errorf("{}: {}", path.string(),
                                          (ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory))
                                              .message()));
  if (fs::is_directory(st)) {
    if (fs::exists(path / snap::kScenarioFile, ec)) return snap::ReadScenario(path / snap::kScenarioFile);
    auto m = snap::ReadMeta(path);
    if (!m) return std::unexpected(m.error());
    return snap::ScenarioFromMeta(m->Meta);
  }
  auto data = common::ReadFile(path, snap::kMaxDescriptionBytes);
  if (!data) return std::unexpected(data.error());
  auto s = snap::UnmarshalScenario(*data);
  if (s) return s;
  auto m = snap::Unmarshal(*data);
  if (!m) return std::unexpected(s.error());
  return snap::ScenarioFromMeta(*m);
}

common::Status saveScenario(DefectPanel& p, const std::string& path) {
  if (!p.a.Scene) return std::unexpected(common::Errorf("no model loaded"));
  const snap::Scenario s = scenarioSnapshot(p);
  auto text = snap::MarshalScenario(s);
  if (!text) return std::unexpected(text.error());
  if (auto st = snap::WriteScenario(path, s); !st) return st;
  defect::scenarioState& sc = p.studio.scen;
  sc.lastSaved = std::move(*text);
  // An explicit save replaces whatever was there, so autosave may follow it.
  sc.checkedPath = path;
  sc.heldPath.clear();
  return {};
}

scenarioMsg loadScenario(DefectPanel& p, const std::string& path) {
  auto s = readScenarioPath(path);
  if (!s) return {"studio.scen.error", s.error().Message(), true};
  const applyResult r = applyScenario(p, *s);
  if (r.applied) return {"studio.scen.loaded", path, false};
  return {"studio.scen.mismatch", r.modelID, true};
}

void scenarioModelLoaded(DefectPanel& p) {
  if (p.mode != defect::defectModeSynth || !p.a.Scene) return;
  defect::scenarioState& sc = p.studio.scen;
  sc.armed = false;
  sc.lastSaved.clear();
  sc.checkedPath.clear();
  sc.heldPath.clear();
  ensureScenarioDefaults(p);
  std::error_code ec;
  if (sc.remember && !sc.path.empty() && fs::exists(sc.path, ec)) {
    scenarioMsg m = loadScenario(p, sc.path);
    if (m.key == "studio.scen.loaded") {
      m.key = "studio.scen.restored";
      sc.checkedPath = sc.path;
    }
    sc.message(m.key, m.text, m.err);
  }
  if (auto text = snap::MarshalScenario(scenarioSnapshot(p))) sc.lastSaved = std::move(*text);
  sc.armed = true;
}

void tickScenario(DefectPanel& p, std::chrono::steady_clock::time_point now) {
  if (!armedHere(p)) return;
  defect::scenarioState& sc = p.studio.scen;
  if (now - sc.lastTick < kAutosaveEvery) return;
  sc.lastTick = now;
  autosaveScenario(p);
}

void autosaveScenario(DefectPanel& p) {
  if (!p.a.Scene) return;
  defect::scenarioState& sc = p.studio.scen;
  const snap::Scenario s = scenarioSnapshot(p);
  auto text = snap::MarshalScenario(s);
  if (!text || *text == sc.lastSaved) return;
  const std::string path(common::Trim(sc.path));
  if (path.empty()) return;
  if (path == sc.heldPath) return;
  if (path != sc.checkedPath) {
    if (!fitsLoadedModel(p, path)) {
      sc.heldPath = path;
      sc.message("studio.scen.held", path, true);
      return;
    }
    sc.checkedPath = path;
  }
  if (auto st = snap::WriteScenario(path, s); !st) {
    sc.message("studio.scen.error", st.error().Message(), true);
    return;
  }
  sc.lastSaved = std::move(*text);
  sc.message("studio.scen.autosaved", path, false);
}

void scenarioClose(DefectPanel& p) {
  if (armedHere(p)) autosaveScenario(p);
}

}  // namespace quev::app::studio
