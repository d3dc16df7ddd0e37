// The parameters window's edits and the rule label.
#include "app/defect/params_edit.hpp"

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/capture_dir.hpp"
#include "common/temp_dir.hpp"

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/defect_right.hpp"

namespace quev::app::defect {
namespace {

using quev::golden::Target;
using testing::CountingPanel;
using testing::DefectTest;

TEST_F(DefectTest, RuleLabelsJoinTheShortNamesOfTheFiredRules) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "-"}, {1, "Intv"}, {2, "Off1"}, {4, "Off2"}, {5, "Intv+Off2"}, {6, "Off1+Off2"}, {7, "Intv+Off1+Off2"}};
  for (const auto& [bits, want] : cases) EXPECT_EQ(ruleLabel(bits), want) << int(bits);
}

TEST(ParamsEdit, LowAndHighCarryEachOtherAlong) {
  struct Case {
    double low, high;
    bool editLow;
    double value, wantLow, wantHigh;
  } cases[] = {
      {0, 180, true, 200, 200, 200},  {60, 255, false, 50, 50, 50}, {10, 100, true, 40, 40, 100},
      {10, 100, false, 90, 10, 90},   {10, 100, true, 100, 100, 100},
  };
  for (const auto& c : cases) {
    inspect::MaterialParams m;
    m.Low = c.low;
    m.High = c.high;
    if (c.editLow)
      setLow(m, c.value);
    else
      setHigh(m, c.value);
    EXPECT_EQ(m.Low, c.wantLow) << c.low << " " << c.high << " " << c.value;
    EXPECT_EQ(m.High, c.wantHigh) << c.low << " " << c.high << " " << c.value;
  }
}

TEST_F(DefectTest, SharedSettingsGoToEveryChannelAndOnlySomeForceLearning) {
  struct Case {
    const char* name;
    std::function<void(DefectPanel&)> edit;
    std::function<bool(const inspect::Params&)> applied;
    bool unlearns;
  } cases[] = {
      {"edge margin", [](DefectPanel& p) { setEdgeMargin(p, 9); },
       [](const inspect::Params& s) { return s.EdgeMargin == 9; }, true},
      {"background radius", [](DefectPanel& p) { setBackgroundRadius(p, 4); },
       [](const inspect::Params& s) { return s.BackgroundRadius == 4; }, true},
      {"local background", [](DefectPanel& p) { setLocalBackground(p, 1, true); },
       [](const inspect::Params& s) { return s.Materials[1].LocalBackground; }, true},
      {"tile size", [](DefectPanel& p) { setTileSize(p, 64); },
       [](const inspect::Params& s) { return s.TileSize == 64; }, false},
      {"tile smoothing", [](DefectPanel& p) { setTileSmooth(p, true); },
       [](const inspect::Params& s) { return s.TileSmooth; }, false},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("teach");
    p.channel = 1;
    p.learned = {true, true, true};
    c.edit(p);
    for (const auto& s : p.inspectParams) EXPECT_TRUE(c.applied(s)) << c.name;
    EXPECT_EQ(p.learned, (std::array<bool, 3>{!c.unlearns, !c.unlearns, !c.unlearns})) << c.name;
    EXPECT_EQ(p.runs, 0) << c.name;
  }
}

TEST(ParamsEdit, TheFocusedMaterialIsListedFirstAndTileSizeZeroShowsTheDefault) {
  EXPECT_EQ(materialOrder(Target::Metal), (std::array<int, 4>{3, 1, 2, 0}));
  EXPECT_EQ(materialOrder(Target::SR), (std::array<int, 4>{1, 3, 2, 0}));
  inspect::Params p;
  EXPECT_EQ(shownTileSize(p), 400);
  p.TileSize = 32;
  EXPECT_EQ(shownTileSize(p), 32);
}

TEST_F(DefectTest, TableCellsShowStatisticsLimitsAndDefects) {
  inspect::Report rep;
  rep.PerMaterial[3] = {.Pixels = 1200, .Mean = 181.25, .Std = 4.04, .Min = 150, .Max = 230, .Bright = 3, .Dark = 1};
  rep.PerMaterial[2].Mean = std::nan("");
  inspect::Params p = newInspectParams();
  p.Materials[3].Low = 12;
  p.Materials[3].High = 200;
  const std::vector<std::string> metal{"metal", "1200", "181.2", "4.0", "150", "230", "[12,200]", "3", "1"};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(materialCell(rep, p, 3, col), metal[static_cast<size_t>(col)]) << col;
  EXPECT_EQ(materialCell(rep, p, 2, 2), "—");
  for (int col : {6, 7, 8}) EXPECT_EQ(materialCell(rep, p, 2, col), "-") << col;

  inspect::Defect d;
  d.Material = inspect::Material::Sr;
  d.Polarity = inspect::Polarity::Dark;
  d.Rules = 5;
  d.Area = 61;
  d.BBox = {3, 4, 12, 7};
  d.PeakGV = 17;
  d.Excess = 22.25;
  d.MeanGV = 40.04;
  const std::vector<std::string> row{"sr", "Dark", "Intv+Off2", "61", "12x7", "17", "22.2", "40.0"};
  for (int col = 0; col < 8; ++col) EXPECT_EQ(defectCell(d, col), row[static_cast<size_t>(col)]) << col;
  d.Polarity = inspect::Polarity::Bright;
  EXPECT_EQ(defectCell(d, 1), "Bright");
}

TEST_F(DefectTest, TheSessionFolderIsTheTrimmedCapturePathItsFoldersParentOrTheModelsDefault) {
  common::TempDir dir("quev-session");
  const std::string file = (dir.path() / "snap.json").string();
  { std::ofstream(file) << "{}"; }
  const common::ScopedEnv captures(kCapturesEnv, dir.path().string());
  struct Case {
    std::string path, want;
  } cases[] = {
      {"", (dir.path() / "capture").string()},
      {"  \t", (dir.path() / "capture").string()},
      {"  " + dir.path().string() + " ", dir.path().string()},
      {file, dir.path().string()},
      {(dir.path() / "new").string(), (dir.path() / "new").string()},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("teach");
    p.snapSrc.path = c.path;
    EXPECT_EQ(p.sessionDir(), c.want) << c.path;
  }
}

}  // namespace
}  // namespace quev::app::defect
