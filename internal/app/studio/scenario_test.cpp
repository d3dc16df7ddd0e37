// The studio's scenario file: a round trip, refusals, ignored and checked values, the readers'
// forms, autosave with its hold on another model's file, and hostile files.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/selftest.hpp"
#include "app/capture_dir.hpp"
#include "app/studio/scenario.hpp"
#include "app/studio/studio_fixture_page_test.hpp"
#include "common/fsio.hpp"
#include "common/gzip.hpp"
#include "common/temp_dir.hpp"
#include "snap/capture.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::app::studio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LitScene;

class Scen : public testing::StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    ::setenv(kCapturesEnv, dir.path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv(kCapturesEnv);
    StudioTest::TearDown();
  }
  // The studio without a link; its page has loaded the scene's model.
  defect::testing::CountingPanel& Loaded(std::shared_ptr<const model::Scene> scene = LitScene()) {
    auto& p = Studio("", std::move(scene));
    p.ModelLoaded();
    return p;
  }
  // A spot at (x, y) as a stroke of the list.
  static defect::strokeEntry Spot(double x, double y, bool enabled = true, bool isAuto = false) {
    auto s = std::make_shared<core::DefectStroke>();
    s->X = x;
    s->Y = y;
    s->Radius = 3;
    s->DeltaGv = 50;
    return defect::strokeEntry{std::move(s), nullptr, enabled, isAuto};
  }
  std::string Xml() { return *snap::MarshalScenario(scenarioSnapshot(*page)); }
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  static std::string Bytes(const std::string& path) {
    auto b = common::ReadFile(path, 1 << 24);
    return b ? *b : std::string("<none>");
  }
  std::string Message() const {
    const defect::scenarioState& sc = page->studio.scen;
    return T(sc.msgKey, "msg", sc.msgText);
  }

  common::TempDir dir;
};

TEST_F(Scen, ASavedScenarioRestoresTheWholePage) {
  auto& p = Loaded();
  p.noise = {2, 0.02, 5};
  p.radius = 19;
  p.strokes = {Spot(20, 20, false), Spot(30, 20), Spot(40, 24, true, true)};
  p.channel = 1;
  p.viewKind = "diff";
  const std::string path = Path("s/scenario.xml");  // the folder is made
  const std::string before = Xml();
  ASSERT_TRUE(saveScenario(p, path));
  EXPECT_EQ(p.studio.scen.lastSaved, before);

  p.noise = {0, 0, 1};
  p.radius = 6;
  p.strokes.clear();
  p.channel = 0;
  p.viewKind = "test";
  const uint64_t rev = p.renderRev;
  const scenarioMsg m = loadScenario(p, path);
  EXPECT_EQ(T(m.key, "msg", m.text), "Scenario loaded: " + path);
  EXPECT_FALSE(m.err);
  EXPECT_EQ(Xml(), before);
  ASSERT_EQ(p.strokes.size(), 3u);
  EXPECT_FALSE(p.strokes[0].enabled);
  EXPECT_TRUE(p.strokes[2].isAuto);
  EXPECT_EQ(p.viewKind, "diff");
  EXPECT_EQ(p.channel, 1);
  EXPECT_GT(p.renderRev, rev);
  EXPECT_GE(p.runs, 1);
}

TEST_F(Scen, AnotherModelsOrSizesScenarioIsRefusedAndThePageUntouched) {
  struct Case {
    const char* name;
    std::shared_ptr<const model::Scene> loaded;
  } const cases[] = {
      {"another model", LitScene(64, 48, "FM1/PCB-B")},
      {"another size", LitScene(64, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded();
    page->strokes = {Spot(20, 20)};
    const std::string path = Path("a.xml");
    ASSERT_TRUE(saveScenario(*page, path));
    auto& p = Loaded(c.loaded);
    p.noise = {3, 0.1, 2};
    const std::string before = Xml();
    const scenarioMsg m = loadScenario(p, path);
    EXPECT_TRUE(m.err);
    EXPECT_EQ(T(m.key, "msg", m.text),
              "The scenario belongs to model FM1/PCB-A or a different image size and was not loaded.");
    EXPECT_EQ(Xml(), before);
  }
}

TEST_F(Scen, RestoredValuesOutOfRangeAreIgnoredOrClamped) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(snap::Studio&)> edit;
    std::function<void(const defect::DefectPanel&)> check;
  } const cases[] = {
      {"tool 9", [](snap::Studio& s) { s.Tool = 9; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.tool, defect::toolBrightSpot); }},
      {"empty view", [](snap::Studio& s) { s.View = ""; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.viewKind, "golden"); }},
      {"brush radius 0", [](snap::Studio& s) { s.Brush.Radius = 0, s.Brush.DeltaGv = 99; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.deltaGv, 60); }},
      {"brush radius NaN", [](snap::Studio& s) { s.Brush.Radius = nan, s.Brush.DeltaGv = 99; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.radius, 6); EXPECT_EQ(p.deltaGv, 60); }},
      {"brush radius 1e9", [](snap::Studio& s) { s.Brush.Radius = 1e9, s.Brush.Softness = -3; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.radius, 40); EXPECT_EQ(p.softness, 0); }},
      {"brush amplitude 7", [](snap::Studio& s) { s.Brush.Amplitude = 7, s.Brush.DeltaGv = 99; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.deltaGv, 60); }},
      {"random kind 5", [](snap::Studio& s) { s.Random.Kind = 5, s.Random.Count = 77; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.randomCount, 10); }},
      {"random value infinite", [](snap::Studio& s) { s.Random.ValueMax = INFINITY, s.Random.Count = 77; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.randomCount, 10); }},
      {"random count 1e6", [](snap::Studio& s) { s.Random.Count = 1000000; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.randomCount, 200); }},
      {"automatic length NaN", [](snap::Studio& s) { s.Auto.ProductLenScale = nan, s.Auto.Count = 3; },
       [](const defect::DefectPanel& p) { EXPECT_EQ(p.autoCount, 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& p = Loaded();
    p.tool = defect::toolBrightSpot;
    p.viewKind = "golden";
    snap::Scenario s = scenarioSnapshot(p);
    s.Recipe.Noise.ReadSigma = 4;  // the rest is applied
    s.Studio->Tool = 1;
    c.edit(*s.Studio);
    ASSERT_TRUE(applyScenario(p, s).applied);
    c.check(p);
    EXPECT_EQ(p.noise.ReadSigma, 4);
  }
}

TEST_F(Scen, ReadersTakeFoldersDescriptionsAndCompressedFiles) {
  auto& p = Loaded();
  // A capture folder with only its description: every stroke enabled.
  const fs::path snapDir = dir.path() / "cap";
  ASSERT_TRUE(common::MakeDirs(snapDir));
  const snap::Meta meta = testing::MetaOf(*app->Scene, testing::BusyRecipe(*app->Scene, false));
  ASSERT_TRUE(common::WriteFileAtomic(snapDir / snap::kMetaFile, *snap::Marshal(meta)));
  auto s = readScenarioPath(snapDir);
  ASSERT_TRUE(s) << s.error().Message();
  ASSERT_EQ(s->Strokes.size(), 2u);
  for (const auto& e : s->Strokes) EXPECT_TRUE(e.Enabled);

  // A capital ".GZ" is written compressed and read back.
  p.strokes = {Spot(20, 20, false)};
  const std::string gz = Path("S.XML.GZ");
  ASSERT_TRUE(saveScenario(p, gz));
  const std::string b = Bytes(gz);
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 0x1f);
  EXPECT_EQ(static_cast<uint8_t>(b[1]), 0x8b);
  auto back = readScenarioPath(gz);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*snap::MarshalScenario(*back), Xml());
}

TEST_F(Scen, OtherProductOptionsAreTakenAndTheProductApplied) {
  auto& p = Loaded();
  snap::Scenario s = scenarioSnapshot(p);
  core::ProductOptions other = p.productOpts;
  other.Seed += 7;
  s.Recipe = snap::NewRecipe(other, app->Light, p.noise, {}, {});
  ASSERT_TRUE(applyScenario(p, s).applied);
  EXPECT_EQ(p.productOpts, other);
  app->Jobs.Poll();
  EXPECT_EQ(app->Scene->Product, other);
}

TEST_F(Scen, AutosaveRestoresWritesAfterAnEditAndAtExit) {
  auto& p = Loaded();
  const std::string path = defaultScenarioPath(*app->Scene);
  EXPECT_EQ(p.studio.scen.path, path);
  p.noise = {2, 0.02, 5};
  ASSERT_TRUE(saveScenario(p, path));
  const std::string saved = Bytes(path);

  // The model load restores the file and writes nothing back.
  p.ModelLoaded();
  EXPECT_EQ(Message(), "Restored the last scenario: " + path);
  EXPECT_EQ(p.noise.ReadSigma, 2);
  for (int i = 0; i < 3; ++i) Step(600ms);
  EXPECT_EQ(Bytes(path), saved);

  // An edit reaches the file within 500 ms, not sooner than the check's period.
  Step(600ms);
  p.radius = 11;
  Step(100ms);
  EXPECT_EQ(Bytes(path), saved);
  Step(400ms);
  EXPECT_NE(Bytes(path), saved);
  EXPECT_EQ(Message(), "Autosaved: " + path);
  EXPECT_EQ(*snap::MarshalScenario(*readScenarioPath(path)), Xml());

  // The last edit is written at exit without waiting.
  p.radius = 12;
  p.Close();
  EXPECT_EQ(readScenarioPath(path)->Studio->Brush.Radius, 12);
}

TEST_F(Scen, AWriteFailureIsShownAndRetriedEvery500ms) {
  auto& p = Loaded();
  ASSERT_TRUE(common::WriteFileAtomic(Path("plain"), "x"));
  p.studio.scen.path = Path("plain/scenario.xml");
  p.studio.scen.pathAuto = false;
  p.radius = 11;
  Step(600ms);
  EXPECT_TRUE(p.studio.scen.msgErr);
  EXPECT_TRUE(Message().starts_with("Scenario file error: ")) << Message();
  fs::remove(Path("plain"));
  Step(100ms);
  EXPECT_FALSE(fs::exists(Path("plain/scenario.xml")));
  Step(400ms);
  EXPECT_TRUE(fs::exists(Path("plain/scenario.xml")));
}

TEST_F(Scen, ATypedPathSurvivesModelLoadsAndSelftestStartsWithoutAutosave) {
  auto& p = Loaded();
  const std::string typed = Path("mine.xml");
  p.studio.scen.path = typed;
  p.studio.scen.pathAuto = false;
  app->Scene = LitScene(64, 48, "FM1/PCB-B");
  p.ModelLoaded();
  EXPECT_EQ(p.studio.scen.path, typed);

  Studio("");
  app->selftest = NewSelftest(*app, Path("selftest"), {});
  page->ModelLoaded();
  EXPECT_FALSE(page->studio.scen.remember);
  page->radius = 11;
  Step(600ms);
  page->Close();
  EXPECT_FALSE(fs::exists(defaultScenarioPath(*app->Scene)));
}

TEST_F(Scen, AutosaveHoldsAnotherModelsFileUntilSaveReplacesIt) {
  Loaded();
  const std::string path = Path("shared.xml");
  ASSERT_TRUE(saveScenario(*page, path));
  const std::string aFile = Bytes(path);
  ASSERT_TRUE(common::WriteFileAtomic(Path("notes.txt"), "not a scenario\n"));

  auto& p = Loaded(LitScene(64, 48, "FM1/PCB-B"));
  p.studio.scen.path = path;
  p.studio.scen.pathAuto = false;
  p.radius = 11;
  Step(600ms);
  Step(600ms);
  EXPECT_EQ(Bytes(path), aFile);
  EXPECT_TRUE(p.studio.scen.msgErr);
  EXPECT_EQ(Message(), "Autosave paused: " + path +
                           " belongs to another model or size, or is not a scenario file. \"Save scenario\" replaces "
                           "it; another path resumes autosave.");

  ASSERT_TRUE(saveScenario(p, path));  // the explicit replace
  EXPECT_EQ(readScenarioPath(path)->Model.ID, "FM1/PCB-B");
  p.radius = 12;
  Step(600ms);
  EXPECT_EQ(readScenarioPath(path)->Studio->Brush.Radius, 12);

  p.studio.scen.path = Path("notes.txt");
  p.radius = 13;
  Step(600ms);
  p.Close();
  EXPECT_EQ(Bytes(Path("notes.txt")), "not a scenario\n");
}

TEST_F(Scen, HostileFilesGiveTheReadersErrorAndChangeNothing) {
  auto& p = Loaded();
  p.strokes = {Spot(20, 20)};
  p.warp.Tx = 5;
  const std::string good = Xml();
  const std::string xml = good;
  std::string gz = *common::Gzip(xml);
  gz.resize(gz.size() / 2);
  std::string deep = "<?xml version=\"1.0\"?>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string nanFile = xml;
  const size_t at = nanFile.find(" tx=\"5\"");
  ASSERT_NE(at, std::string::npos);
  nanFile.replace(at, 7, " tx=\"NaN\"");
  struct Case {
    const char* name;
    std::string bytes;  // empty: an empty folder
  } const cases[] = {
      {"truncated gzip", gz},
      {"deep XML", deep},
      {"NaN", nanFile},
      {"wrong type", std::string(xml).replace(xml.find(" width=\"64\""), 11, " width=\"wide\"")},
      {"neither format", "just words"},
      {"a folder with neither file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string("bad-") + std::to_string(&c - cases));
    if (c.bytes.empty()) { ASSERT_TRUE(common::MakeDirs(path)); }
    else ASSERT_TRUE(common::WriteFileAtomic(path, c.bytes));
    const scenarioMsg m = loadScenario(p, path);
    EXPECT_TRUE(m.err);
    // A folder names the description it lacks; a file gives the parser's cause.
    const std::string cause = c.bytes.empty() ? "open " : "snap: ";
    EXPECT_TRUE(T(m.key, "msg", m.text).starts_with("Scenario file error: " + cause)) << m.text;
    EXPECT_EQ(Xml(), good);
  }
}

}  // namespace
}  // namespace quev::app::studio
