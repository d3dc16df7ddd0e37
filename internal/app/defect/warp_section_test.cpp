// The misalignment section: the sliders and presets, the silent repairs, the repair that
// changes the image, and the drawing lock-out.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/defect/section_fixture_test.hpp"
#include "app/defect/warp_presets.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class WarpSectionTest : public testing::SectionTest {
 protected:
  CountingPanel& Studio() {
    CountingPanel& p = Make("studio");
    draw = [&p] { return p.drawWarpSection(); };
    return p;
  }
  // Drawing tools in use, as a user left them.
  void Tools(CountingPanel& p) {
    p.tool = toolBrightSpot;
    p.sel.tool = ui::PalettePick;
    app->hint = "placing";
  }
  static bool ToolsOff(const CountingPanel& p, const App& a) {
    return p.tool == toolSelect && p.sel.tool == ui::PaletteNone && a.hint.empty();
  }
  std::function<bool()> draw;
};

core::WarpParams Geometry(const char* preset, double blur, double gain) {
  core::WarpParams w = warpPresetByID(preset);
  w.BlurSigma = blur;
  w.Gain = gain;
  return w;
}

TEST_F(WarpSectionTest, PresetsCopyTheGeometryAndOnlyTheStepIntoAWarpTurnsTheToolsOff) {
  CountingPanel& p = Studio();
  p.warp.BlurSigma = 1.5;
  p.warp.Gain = 0.9;
  p.warp.BendWavelength = 1500;  // as the first drawing leaves it
  const struct {
    const char* preset;
    bool toolsOff;
  } steps[] = {{"lift", true}, {"severe", false}, {"none", false}, {"slight", true}, {"camera", false}};
  for (const auto& s : steps) {
    Tools(p);
    const uint64_t rev = p.renderRev;
    EXPECT_TRUE(Press(draw, std::string("##btn-warp-preset-") + s.preset)) << s.preset;
    EXPECT_EQ(p.warp, Geometry(s.preset, 1.5, 0.9)) << s.preset;
    EXPECT_EQ(p.renderRev, rev + 1) << s.preset;
    EXPECT_EQ(ToolsOff(p, *app), s.toolsOff) << s.preset;
  }
}

TEST_F(WarpSectionTest, EachSliderWritesItsFieldClampedToItsRange) {
  const struct {
    const char* id;
    const char* typed;
    double core::WarpParams::*field;
    double want;
    bool warps;
  } cases[] = {
      {"warp-tx", "-300", &core::WarpParams::Tx, -200, true},
      {"warp-ty", "12", &core::WarpParams::Ty, 12, true},
      {"warp-theta", "20", &core::WarpParams::ThetaDeg, 15, true},
      {"warp-scale", "0.5", &core::WarpParams::Scale, 0.8, true},
      {"warp-tiltx", "0.05", &core::WarpParams::TiltX, 0.05, true},
      {"warp-tilty", "-1", &core::WarpParams::TiltY, -0.1, true},
      {"warp-benda", "7", &core::WarpParams::BendAmplitude, 7, true},
      {"warp-bendw", "10", &core::WarpParams::BendWavelength, 50, false},  // no bend to show
      {"warp-shearx", "0.1", &core::WarpParams::ShearX, 0.1, true},
      {"warp-sheary", "-0.3", &core::WarpParams::ShearY, -0.2, true},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Studio();
    Frame(draw);  // the first drawing repairs the wavelength
    Tools(p);
    const uint64_t rev = p.renderRev;
    EXPECT_TRUE(TypeInto(draw, c.id, c.typed)) << c.id;
    core::WarpParams want;
    want.BendWavelength = 1500;
    want.*c.field = c.want;
    EXPECT_EQ(p.warp, want) << c.id;
    EXPECT_EQ(p.renderRev, rev + 1) << c.id;
    EXPECT_EQ(ToolsOff(p, *app), c.warps) << c.id;
  }
}

TEST_F(WarpSectionTest, RepairsAreSilentUnlessTheyChangeTheRenderedGeometry) {
  auto with = [](double scale, double bendA, double bendW, double tx = 0) {
    core::WarpParams w;
    w.Scale = scale;
    w.BendAmplitude = bendA;
    w.BendWavelength = bendW;
    w.Tx = tx;
    return w;
  };
  const struct {
    const char* name;
    core::WarpParams start, want;
    bool changed, toolsOff;
  } cases[] = {
      {"scale 0 shows 1", with(0, 0, 1500), with(1, 0, 1500), false, false},
      {"a fresh page's wavelength", with(1, 0, 0), with(1, 0, 1500), false, false},
      {"a shifted page's scale", with(0, 0, 1500, 5), with(1, 0, 1500, 5), false, false},
      {"a short wave under a bend", with(1, 6, 20), with(1, 6, 1500), true, false},
      {"no wave under a bend", with(1, 6, 0), with(1, 6, 1500), true, true},
      {"a negative wave under a bend", with(1, -6, -5), with(1, -6, 1500), true, true},
      {"a wave that is not a number", with(1, 6, kNaN), with(1, 6, kNaN), false, false},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Studio();
    p.warp = c.start;
    Tools(p);
    const uint64_t rev = p.renderRev;
    EXPECT_EQ(Frame(draw), c.changed) << c.name;
    const bool same = std::isnan(c.want.BendWavelength)
                          ? std::isnan(p.warp.BendWavelength) && p.warp.BendAmplitude == c.want.BendAmplitude
                          : p.warp == c.want;
    EXPECT_TRUE(same) << c.name;
    EXPECT_EQ(p.renderRev, rev + (c.changed ? 1 : 0)) << c.name;
    EXPECT_EQ(ToolsOff(p, *app), c.toolsOff) << c.name;
    EXPECT_FALSE(Frame(draw)) << c.name << ": a repair happens once";
  }
}

TEST_F(WarpSectionTest, AClosedSectionRepairsNothingAndKeepsTheScrollRequest) {
  CountingPanel& p = Studio();
  Press(draw, "###sec-defect-warp");  // closes it
  p.warp.Scale = 0;
  p.warp.BendAmplitude = 6;
  p.scrollToWarp = true;
  const uint64_t rev = p.renderRev;
  EXPECT_FALSE(Frame(draw));
  EXPECT_EQ(p.warp.Scale, 0);
  EXPECT_EQ(p.warp.BendWavelength, 1500);  // from the frames while it was open
  EXPECT_TRUE(p.scrollToWarp);
  EXPECT_EQ(p.renderRev, rev);
}

TEST_F(WarpSectionTest, MovingTheShiftBackLiftsTheLockInTheSameFrame) {
  CountingPanel& p = Studio();
  p.warp.Tx = 5;
  Frame(draw);
  ASSERT_TRUE(p.warped());
  EXPECT_GT(VerticesIn(ui::themePalette.textWarn), 0);
  ui::sliderEditing.emplace("warp-tx");
  Frame(draw);
  Frame(draw);
  ctx.Type("0", [&] { Frame(draw); });
  ctx.Key(GLFW_KEY_ENTER, true);
  const uint64_t rev = p.renderRev;
  EXPECT_TRUE(Frame(draw));
  EXPECT_EQ(VerticesIn(ui::themePalette.textWarn), 0);  // the frame that took the value
  EXPECT_FALSE(p.warped());
  EXPECT_EQ(p.renderRev, rev + 1);
  ctx.Key(GLFW_KEY_ENTER, false);
  // A warp that differs only in gain and blur leaves drawing on too.
  p.warp.Gain = 0.8;
  p.warp.BlurSigma = 2;
  Frame(draw);
  EXPECT_FALSE(p.warped());
  EXPECT_EQ(VerticesIn(ui::themePalette.textWarn), 0);
}

TEST_F(WarpSectionTest, ARestoredNotANumberShiftKeepsThePageLocked) {
  CountingPanel& p = Studio();
  p.warp.Tx = kNaN;
  Tools(p);
  EXPECT_FALSE(Frame(draw));
  EXPECT_TRUE(p.warped());
  EXPECT_GT(VerticesIn(ui::themePalette.textWarn), 0);
  EXPECT_TRUE(Press(draw, "##btn-warp-preset-none"));
  EXPECT_FALSE(p.warped());
  EXPECT_FALSE(ToolsOff(p, *app));  // leaving a warp switches nothing back or off
}

TEST_F(WarpSectionTest, LiftInTheWholeColumnRunsOnceLocksDrawingAndSelectingAndWarns) {
  CountingPanel& p = Studio();
  columnH = 4000;  // the whole synthesis column, unclipped
  ctx.IO().DisplaySize = ImVec2(1600, columnH);
  const auto column = [&] {
    p.DrawLeft();
    return false;
  };
  Frame(column);
  EXPECT_EQ(VerticesIn(ui::themePalette.textWarn), 0);
  EXPECT_EQ(p.runs, 0);
  Tools(p);
  Press(column, "##btn-warp-preset-lift");
  EXPECT_EQ(p.runs, 1);
  EXPECT_TRUE(ToolsOff(p, *app));
  Frame(column);
  EXPECT_GT(VerticesIn(ui::themePalette.textWarn), 0);
  const ui::PaletteTool selecting[] = {ui::PalettePick, ui::PaletteRect, ui::PaletteEllipse, ui::PalettePolygon};
  for (ui::PaletteTool t : selecting) EXPECT_FALSE(p.PaletteSupports(t)) << t;

  // Back to the identity with only gain and blur left: drawing is on again, no warning.
  Press(column, "##btn-warp-preset-none");
  p.warp.Gain = 0.8;
  p.warp.BlurSigma = 2;
  Frame(column);
  EXPECT_FALSE(p.warped());
  EXPECT_EQ(VerticesIn(ui::themePalette.textWarn), 0);
  for (ui::PaletteTool t : selecting) EXPECT_TRUE(p.PaletteSupports(t)) << t;
  EXPECT_EQ(p.runs, 2);
}

TEST_F(WarpSectionTest, AScrollRequestBringsTheSectionToTheTopOnce) {
  CountingPanel& p = Studio();
  const auto tall = [&] {
    ImGui::Dummy(ImVec2(10, 1500));
    const bool r = p.drawWarpSection();
    ImGui::Dummy(ImVec2(10, 1500));
    return r;
  };
  Frame(tall);
  p.scrollToWarp = true;
  Frame(tall);
  EXPECT_FALSE(p.scrollToWarp);
  Frame(tall);
  ImGuiWindow* w = ImGui::FindWindowByName("left");
  ASSERT_NE(w, nullptr);
  EXPECT_GT(w->Scroll.y, 1500);
  EXPECT_LT(w->Scroll.y, 1560);
}

}  // namespace
}  // namespace quev::app::defect
