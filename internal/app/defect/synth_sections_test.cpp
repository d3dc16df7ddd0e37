// The synthesis sections: the stroke list's buttons, drop-down mappings, the swatch and a whole
// left column drawn without a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/synth_sections.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;

strokeEntry Entry(double x) {
  auto s = std::make_shared<core::DefectStroke>();
  s->X = x;
  s->Radius = 2;
  return {s, nullptr, true, false};
}

TEST_F(DefectTest, TheListButtonsRaiseTheRevisionOnceAndClearAlwaysRuns) {
  enum Op { undo, clear, del1, del9 };
  struct Case {
    const char* name;
    size_t n;
    Op op;
    bool run;
    std::vector<double> left;
  } cases[] = {
      {"undo on an empty list", 0, undo, false, {}},
      {"undo", 3, undo, true, {0, 1}},
      {"clear on an empty list", 0, clear, true, {}},
      {"delete the middle one", 3, del1, true, {0, 2}},
      {"delete past the end", 3, del9, false, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio");
    for (size_t i = 0; i < c.n; ++i) p.strokes.push_back(Entry(static_cast<double>(i)));
    const uint64_t rev = p.renderRev;
    bool run = false;
    switch (c.op) {
      case undo: run = undoStroke(p); break;
      case clear: run = clearStrokes(p); break;
      case del1: run = deleteStroke(p, 1); break;
      case del9: run = deleteStroke(p, 9); break;
    }
    EXPECT_EQ(run, c.run) << c.name;
    EXPECT_EQ(p.renderRev, rev + (c.run ? 1 : 0)) << c.name;
    std::vector<double> left;
    for (const auto& e : p.strokes) left.push_back(e.gv->X);
    EXPECT_EQ(left, c.left) << c.name;
  }
}

TEST_F(DefectTest, DropDownsShowTheirItemAndStoreItsValue) {
  const std::pair<int, int> random[] = {{-1, 0}, {3, 1}, {1, 2}, {2, 3}, {0, 4}, {7, 0}, {-5, 0}};
  for (auto [value, item] : random) EXPECT_EQ(randomMaterialItem(value), item) << value;
  for (int item = 0; item < 5; ++item) EXPECT_EQ(randomMaterialItem(randomMaterialOf(item)), item) << item;
  const std::pair<uint8_t, int> foreign[] = {{3, 0}, {1, 1}, {2, 2}, {0, 0}, {9, 0}};
  for (auto [value, item] : foreign) EXPECT_EQ(foreignItem(value), item) << int{value};
  EXPECT_EQ(foreignMaterialOf(0), 3);
  EXPECT_EQ(foreignMaterialOf(1), 1);
  EXPECT_EQ(foreignMaterialOf(2), 2);
  EXPECT_EQ(swatchColor({1, 0.5, 0}), 0xff0080ffu);
  EXPECT_EQ(swatchColor({-1, 2, 0.002}), 0xff01ff00u);
}

TEST_F(DefectTest, ARowMarksASelectedDefectStrokeAndAFrameButtonMakesAFreshTool) {
  CountingPanel& p = Make("studio");
  p.strokes = {Entry(120), Entry(5)};
  p.sel.set = {p.strokes[0].gv};
  EXPECT_EQ(strokeRow(p, p.strokes[0]), "● Bright spot r2.0 Δ0 @120,0");
  EXPECT_EQ(strokeRow(p, p.strokes[1]), "Bright spot r2.0 Δ0 @5,0");

  p.frame = ui::NewFrameTool(ui::FramePolygon);
  p.frame.Pointer({ui::PointerPress, 1, 1});
  chooseFrame(p, ui::FramePolygon);
  EXPECT_EQ(p.tool, toolFrame);
  EXPECT_FALSE(p.frame.Busy());
  chooseFrame(p, ui::FrameEllipse);
  EXPECT_EQ(p.frame.Kind(), ui::FrameEllipse);
  EXPECT_EQ(app->hint, "Drag to draw an ellipse");
}

TEST_F(DefectTest, TheSynthesisColumnDrawsEverySectionWithoutStartingARun) {
  const float saved = ui::uiFontSize;
  ui::uiFontSize = 13;
  ui::HeadlessContext ctx{1600, 1000};
  ui::ApplyTheme("light");
  for (int amp : {0, 1, 2}) {
    CountingPanel& p = Make("studio");
    auto scene = std::make_shared<core::SceneStroke>();
    p.strokes = {Entry(1), {nullptr, scene, true, false}, strokeEntry{}};
    p.sel.set = {p.strokes[0].gv};
    p.useColor = true;
    p.amplitude = static_cast<core::DefectAmplitude>(amp);
    p.randomMaterial = 7;
    p.foreignMaterial = 0;
    const uint64_t rev = p.renderRev;
    for (int i = 0; i < 3; ++i)
      ctx.Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(340, 1000));
        ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        p.DrawLeft();
        ImGui::End();
        p.DrawDialogs();
      });
    EXPECT_EQ(p.runs, 0) << amp;
    EXPECT_EQ(p.renderRev, rev) << amp;
    EXPECT_EQ(p.randomMaterial, 7) << amp;
    EXPECT_EQ(p.foreignMaterial, 0) << amp;
    EXPECT_EQ(p.strokes.size(), 3u) << amp;
  }
  ui::uiFontSize = saved;
}

// The synthesis column in a 340 px window, driven through its widgets; tall enough that every
// section fits unclipped below the virtual product section.
class SynthColumnTest : public DefectTest {
 protected:
  static constexpr float kColumnH = 3000;

  void SetUp() override {
    DefectTest::SetUp();
    look_.emplace();
  }
  void TearDown() override {
    look_.reset();
    DefectTest::TearDown();
  }
  void Frame(DefectPanel& p) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(340, kColumnH));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      if (row_ >= 0) ImGui::PushID(row_);
      id_ = ImGui::GetID(want_.c_str());
      if (row_ >= 0) ImGui::PopID();
      p.DrawLeft();
      ImGui::End();
    });
  }
  // Where the widget of that library identifier sits at x, found by hovering down the column.
  std::optional<ImVec2> Find(DefectPanel& p, const std::string& libraryId, float x, int row = -1) {
    want_ = libraryId;
    row_ = row;
    Frame(p);
    for (float y = 2; y < kColumnH; y += 3) {
      ctx.MouseMove(x, y);
      Frame(p);
      if (ImGui::GetCurrentContext()->HoveredId == id_) return ImVec2(x, y);
    }
    return std::nullopt;
  }
  void Click(DefectPanel& p, ImVec2 at) {
    ctx.Click(at.x, at.y, [&] { Frame(p); });
    Frame(p);
  }
  ui::HeadlessContext ctx{1600, kColumnH};

 private:
  std::string want_ = "##none";
  int row_ = -1;
  ImGuiID id_ = 0;
  std::optional<ui::test::TestLook> look_;
};

TEST_F(SynthColumnTest, UndoOnAnEmptyListStartsNoRunClearDoesAndBrushSettingsNever) {
  struct Case {
    const char* name;
    std::string id;
    float x;
    int runs;
    uint64_t revs;
  } cases[] = {
      {"undo on an empty list", "##btn-defect-undo", 20, 0, 0},
      {"clear on an empty list", "##btn-defect-clear", 120, 1, 1},
      {"radius", "##tb-defect-radius", 220, 0, 0},
      {"softness", "##tb-defect-softness", 220, 0, 0},
      {"grain", "##tb-defect-grain", 220, 0, 0},
      {"read noise", "##tb-defect-noise-read", 220, 1, 1},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio");
    const auto at = Find(p, c.id, c.x);
    ASSERT_TRUE(at) << c.name;
    const uint64_t rev = p.renderRev;
    const double radius = p.radius, softness = p.softness, grain = p.grain, noise = p.noise.ReadSigma;
    Click(p, *at);
    EXPECT_EQ(p.runs, c.runs) << c.name;
    EXPECT_EQ(p.renderRev, rev + c.revs) << c.name;
    // The click moved exactly the slider it hit.
    const int moved = (p.radius != radius) + (p.softness != softness) + (p.grain != grain) +
                      (p.noise.ReadSigma != noise);
    EXPECT_EQ(moved, c.id.starts_with("##tb-") ? 1 : 0) << c.name;
  }
}

TEST_F(SynthColumnTest, ListRowsToggleAndDeleteByIndexAndGenerateAppendsTheBatch) {
  CountingPanel& p = Make("studio", testing::MakeScene(200, 200, core::kMaterialSR));
  p.strokes = {Entry(1), Entry(2), Entry(3)};
  const auto check = Find(p, "###chk-defect-stroke-on", 8, 1);
  ASSERT_TRUE(check);
  Click(p, *check);
  EXPECT_FALSE(p.strokes[1].enabled);
  EXPECT_EQ(p.runs, 1);
  EXPECT_EQ(p.renderRev, 2u);

  std::optional<ImVec2> del;
  for (float x = 60; x < 340 && !del; x += 20) del = Find(p, "##btn-defect-stroke-delete", x, 1);
  ASSERT_TRUE(del);
  Click(p, *del);
  ASSERT_EQ(p.strokes.size(), 2u);
  EXPECT_EQ(p.strokes[0].gv->X, 1);
  EXPECT_EQ(p.strokes[1].gv->X, 3);
  EXPECT_EQ(p.runs, 2);

  const auto header = Find(p, "###sec-defect-sec-random", 20);
  ASSERT_TRUE(header);
  Click(p, *header);
  const auto generate = Find(p, "##btn-defect-random-generate", 20);
  ASSERT_TRUE(generate);
  Click(p, *generate);
  EXPECT_EQ(p.strokes.size(), 12u);
  EXPECT_EQ(p.strokes[2].gv->Seed, 1000u);
  EXPECT_EQ(p.runs, 3);
}

}  // namespace
}  // namespace quev::app::defect
