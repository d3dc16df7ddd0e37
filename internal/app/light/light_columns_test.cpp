// The lighting page's columns in a headless frame: the controls reach the page's edits, a
// changed frame is announced once, and every language, theme and odd light draws.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/defect/defect_panel.hpp"
#include "app/light/light_fixture_test.hpp"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/labels.hpp"
#include "ui/sliders.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app::light {
namespace {

using testing::BlockScene;

class LightColumnsTest : public testing::LightTest {
 protected:
  static constexpr float kW = 340, kH = 1000;  // the left column at u = 1

  void SetUp() override {
    LightTest::SetUp();
    savedFont_ = ui::uiFontSize;
    ui::uiFontSize = 13;
    ui::ApplyTheme("light");
    ui::sliderEditing.clear();
    Load(BlockScene());
    rec->calls.lightChanged = 0;
  }
  void TearDown() override {
    ui::uiFontSize = savedFont_;
    ui::sliderEditing.clear();
    ui::tableWidths.clear();
    LightTest::TearDown();
  }

  // One frame of a column; the identifier of a widget of the column's window, for Locate.
  ImDrawData* Frame(bool left = true) {
    return ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kW, kH));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      left ? page->DrawLeft() : page->DrawRight();
      if (!lookFor.empty()) {
        if (!inTable.empty()) ImGui::PushOverrideID(ImGui::GetID(inTable.c_str()));
        wanted = ImGui::GetID(lookFor.c_str());
        if (!inTable.empty()) ImGui::PopID();
      }
      ImGui::End();
    });
  }

  // A point over the widget with that library identifier (in a table's scope when given), found
  // by moving the pointer down the column at x.
  std::optional<ImVec2> Locate(const std::string& id, float x, const std::string& table = "") {
    lookFor = id;
    inTable = table;
    Frame();
    std::optional<ImVec2> at;
    for (float y = 1; y < kH && !at; y += 2) {
      ctx.MouseMove(x, y);
      Frame();
      if (wanted != 0 && ImGui::GetCurrentContext()->HoveredId == wanted) at = ImVec2(x, y);
    }
    lookFor.clear();
    return at;
  }

  void Click(ImVec2 at, bool ctrl = false) {
    ctx.MouseMove(at.x, at.y);
    Frame();
    ctx.Mods(ctrl, false);
    ctx.MouseButton(0, true);
    Frame();
    ctx.MouseButton(0, false);
    ctx.Mods(false, false);
    Frame();
    Frame();
  }

  // Typed text, then Enter.
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) ctx.Char(static_cast<unsigned char>(*c));
    Frame();
    ctx.Key(GLFW_KEY_ENTER, true);
    Frame();
    ctx.Key(GLFW_KEY_ENTER, false);
    Frame();
  }

  ui::HeadlessContext ctx{kW, kH};
  std::string lookFor, inTable;
  ImGuiID wanted = 0;

 private:
  float savedFont_ = 16;
};

TEST_F(LightColumnsTest, ChannelSliderTicksItsLightAndTheFrameIsAnnouncedOnce) {
  const auto track = Locate("##tb-light-ch3-val", ui::labelWidth() + 1);
  ASSERT_TRUE(track);
  ASSERT_FALSE(app->Light.Channels[3].Enable);
  auto* defect = dynamic_cast<defect::DefectPanel*>(app->panelByID("defect"));
  ASSERT_NE(defect, nullptr);
  const uint64_t rev = defect->renderRev;
  Click(*track, true);  // Ctrl + click: the value as a field
  Type("300");
  EXPECT_EQ(app->Light.Channels[3].Value, 300);
  EXPECT_TRUE(app->Light.Channels[3].Enable);
  EXPECT_EQ(rec->calls.lightChanged, 1) << "value and switch in one announcement";
  EXPECT_EQ(defect->renderRev, rev + 1) << "the studio's defect page renders anew";
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-render", "light-measure"}));
  // A press at the track's left end: 0, and the light stays on.
  Click(*track);
  EXPECT_EQ(app->Light.Channels[3].Value, 0);
  EXPECT_TRUE(app->Light.Channels[3].Enable);
  EXPECT_EQ(rec->calls.lightChanged, 2);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(rec->calls.lightChanged, 2) << "frames without an edit announce nothing";
  EXPECT_EQ(defect->renderRev, rev + 2);
  // Shown, the defect page finds its render out of date; the lighting page stops rendering.
  ASSERT_TRUE(app->ShowPage("defect"));
  EXPECT_TRUE(defect->active);
  EXPECT_NE(defect->renderedRev, defect->renderRev);
  EXPECT_FALSE(page->active);
}

TEST_F(LightColumnsTest, TypedReflectanceIsClampedToTwo) {
  // Metal, red camera channel: in the table's second column.
  const auto cell = Locate("##r30", kW * 1.7f / 4.2f, "##refl");
  ASSERT_TRUE(cell);
  Click(*cell, true);
  Type("5");
  EXPECT_EQ(app->Light.Reflectance[3][0], 2);
  EXPECT_EQ(app->Light.Reflectance[3][1], 0.7) << "the other cells keep their values";
  EXPECT_EQ(rec->calls.lightChanged, 1);
}

TEST_F(LightColumnsTest, ButtonsRestoreEstimateAndClear) {
  app->Light.Reflectance[1][2] = 1.5;
  page->measure = core::Rect{1, 1, 5, 5};
  const auto restore = Locate("##btn-refl-restore", 30);
  ASSERT_TRUE(restore);
  Click(*restore);
  EXPECT_EQ(app->Light.Reflectance, core::kDefaultReflectance);
  EXPECT_EQ(rec->calls.lightChanged, 1);
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-render", "light-measure"}));

  // The estimate button follows on the line or below it, whichever fits.
  std::optional<ImVec2> estimate;
  for (float x : {30.0f, 200.0f})
    if (!estimate) estimate = Locate("##btn-refl-estimate", x);
  ASSERT_TRUE(estimate);
  Click(*estimate);
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-estimate", "light-render", "light-measure"}));

  const auto clear = Locate("##btn-measure-clear", 30);
  ASSERT_TRUE(clear);
  Click(*clear);
  EXPECT_FALSE(page->measure);
  EXPECT_EQ(Poll(), std::vector<std::string>{"light-measure"});
  EXPECT_EQ(page->regionNote(), "Region 0,0 100×80");
}

TEST_F(LightColumnsTest, HistogramMarksTheMeanExceptForRGB) {
  auto marked = [&] {
    const ImU32 mark = ui::themePalette.plotMark;
    int n = 0;
    ImDrawData* dd = Frame(false);
    for (int l = 0; l < dd->CmdListsCount; ++l)
      for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) n += v.col == mark;
    return n;
  };
  EXPECT_GT(marked(), 0);
  app->Display = 3;
  page->requestMeasure();
  Poll();
  EXPECT_EQ(marked(), 0);
}

TEST_F(LightColumnsTest, EveryLanguageThemeAndOddLightDraws) {
  // Eight lights, two of them of colours the engine does not know, and values out of range.
  app->Light.Channels = {{core::LightRed, 2000, true},
                         {static_cast<core::LightColor>(7), 10, true},
                         {static_cast<core::LightColor>(-1), -5, false},
                         {core::LightWhite, std::numeric_limits<double>::quiet_NaN(), true},
                         {core::LightGreen, 1e300, true},
                         {core::LightBlue, 0, false},
                         {core::LightRed, 1, true},
                         {core::LightGreen, 2, true}};
  app->Light.Reflectance[0][0] = std::numeric_limits<double>::infinity();
  for (const char* theme : {"light", "dark"})
    for (const char* lang : {"zh", "en", "ko"}) {
      ui::ApplyTheme(theme);
      SetLang(lang);
      Frame(true);
      Frame(false);
      page->stats.clear();
      Frame(false);
      page->requestMeasure();
      Poll();
    }
  EXPECT_EQ(rec->calls.lightChanged, 0) << "drawing alone changes nothing";
  EXPECT_EQ(app->Light.Channels[0].Value, 2000);
}

}  // namespace
}  // namespace quev::app::light
