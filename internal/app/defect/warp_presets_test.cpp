// The named misalignments, the warped test, the summary line and the legend swatch.
#include "app/defect/warp_presets.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/legend_swatch.hpp"
#include "ui/headless.hpp"
#include "ui/units.hpp"

namespace quev::app::defect {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

core::WarpParams W(double tx, double ty, double theta, double scale, double tiltX = 0, double tiltY = 0,
                   double bendA = 0, double bendW = 0) {
  core::WarpParams w;
  w.Tx = tx;
  w.Ty = ty;
  w.ThetaDeg = theta;
  w.Scale = scale;
  w.TiltX = tiltX;
  w.TiltY = tiltY;
  w.BendAmplitude = bendA;
  w.BendWavelength = bendW;
  return w;
}

snap::Warp Wire(const core::WarpParams& w) {
  return {w.Tx, w.Ty, w.ThetaDeg, w.Scale, w.ShearX, w.ShearY, w.TiltX, w.TiltY, w.BendAmplitude, w.BendWavelength};
}

TEST(WarpPresets, FiveInOrderWithTheirValues) {
  const struct {
    const char* id;
    core::WarpParams want;
  } cases[] = {
      {"none", W(0, 0, 0, 1)},
      {"slight", W(8, -5, 0.3, 1)},
      {"severe", W(40, 25, 1.5, 1.01)},
      {"lift", W(0, 0, 0, 1, 0.01, 0.006, 6, 1500)},
      {"camera", W(14, -10, 0.3, 1)},
  };
  const auto presets = warpPresets();
  ASSERT_EQ(presets.size(), std::size(cases));
  for (size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(presets[i].id, cases[i].id);
    EXPECT_EQ(presets[i].params, cases[i].want) << cases[i].id;
    EXPECT_EQ(warpPresetByID(cases[i].id), cases[i].want) << cases[i].id;
  }
  EXPECT_EQ(warpPresetByID("camera"), core::DefaultCaptureWarp());
  for (const char* other : {"Camera", "", "lift ", "SEVERE", "none\n"})
    EXPECT_EQ(warpPresetByID(other), core::WarpParams{}) << other;
}

TEST(WarpPresets, WarpedLooksAtTheGeometryAndCountsNotANumber) {
  auto with = [](auto set) {
    core::WarpParams w;
    set(w);
    return w;
  };
  const struct {
    const char* name;
    core::WarpParams w;
    bool warped;
  } cases[] = {
      {"identity", {}, false},
      {"scale 0 means unset", with([](auto& w) { w.Scale = 0; }), false},
      {"photometric only",
       with([](auto& w) {
         w.BlurSigma = 1.5;
         w.NoiseSigma = 2;
         w.Gain = 0.9;
         w.Offset = 3;
         w.Gradient = 0.1;
         w.Occlusions = {{1, 1, 5, 5, 0}};
       }),
       false},
      {"bend without a wavelength", W(0, 0, 0, 1, 0, 0, 6, 0), false},
      {"wavelength without a bend", W(0, 0, 0, 1, 0, 0, 0, 1500), false},
      {"bend", W(0, 0, 0, 1, 0, 0, 6, 1500), true},
      {"shift", W(1, 0, 0, 1), true},
      {"scale", W(0, 0, 0, 1.01), true},
      {"shear", with([](auto& w) { w.ShearY = 0.01; }), true},
      {"tilt", W(0, 0, 0, 1, 0, -0.001), true},
      {"NaN shift", W(kNaN, 0, 0, 1), true},
      {"NaN scale", W(0, 0, 0, kNaN), true},
      {"NaN bend without a wavelength", W(0, 0, 0, 1, 0, 0, kNaN, 0), true},
      {"NaN wavelength under a bend", W(0, 0, 0, 1, 0, 0, 6, kNaN), true},
      {"infinite wavelength without a bend", W(0, 0, 0, 1, 0, 0, 0, kInf), false},
  };
  for (const auto& c : cases) EXPECT_EQ(warpedGeometry(c.w), c.warped) << c.name;
}

TEST(WarpPresets, CopyingGeometryKeepsThePhotometricFields) {
  core::WarpParams w = W(1, 2, 3, 0.9, 0.02, 0.03, 4, 900);
  w.ShearX = 0.1;
  w.BlurSigma = 1.5;
  w.Gain = 0.9;
  w.Occlusions = {{1, 2, 3, 4, 5}};
  const core::WarpParams photometric = w;
  copyGeometry(w, warpPresetByID("slight"));
  core::WarpParams want = warpPresetByID("slight");
  want.BlurSigma = 1.5;
  want.Gain = 0.9;
  want.Occlusions = photometric.Occlusions;
  EXPECT_EQ(w, want);
}

TEST(WarpPresets, TheSummaryLineWritesFixedDecimalsAndADashForNonFiniteValues) {
  snap::Warp nanTx = Wire(warpPresetByID("camera"));
  nanTx.Tx = kNaN;
  snap::Warp odd{-0.05, 1e9, -0.004, 0, 0.1234, -0.0005, kInf, -kInf, 2.25, 1499.5};
  const struct {
    const char* name;
    snap::Warp w;
    const char* want;
  } cases[] = {
      {"severe", Wire(warpPresetByID("severe")),
       "dx=40.0 dy=25.0 rot=1.50° scale=1.010 shear=(0.000,0.000) tilt=(0.000,0.000) bend=0.0@0"},
      {"lift", Wire(warpPresetByID("lift")),
       "dx=0.0 dy=0.0 rot=0.00° scale=1.000 shear=(0.000,0.000) tilt=(0.010,0.006) bend=6.0@1500"},
      {"NaN shift", nanTx,
       "dx=— dy=-10.0 rot=0.30° scale=1.000 shear=(0.000,0.000) tilt=(0.000,0.000) bend=0.0@0"},
      {"odd values", odd,
       "dx=-0.1 dy=1000000000.0 rot=-0.00° scale=0.000 shear=(0.123,-0.001) tilt=(—,—) bend=2.2@1500"},
  };
  for (const auto& c : cases) EXPECT_EQ(warpSummary(c.w), c.want) << c.name;
}

class WarpPageTest : public testing::DefectTest {};

TEST_F(WarpPageTest, TheStudioStartsUnwarpedAndTheTeachPageWithTheCameraMisalignment) {
  const struct {
    const char* profile;
    core::WarpParams want;
    bool warped;
  } cases[] = {{"studio", core::WarpParams{}, false}, {"teach", warpPresetByID("camera"), true}};
  for (const auto& c : cases) {
    auto& p = Make(c.profile);
    EXPECT_EQ(p.warp, c.want) << c.profile;
    EXPECT_EQ(p.warped(), c.warped) << c.profile;
    EXPECT_FALSE(p.scrollToWarp) << c.profile;
  }
}

TEST(LegendSwatch, ASquareOfTenPixelsAndTheLabelBesideItWhateverTheFontSize) {
  ui::HeadlessContext ctx;
  const float saved = ui::uiFontSize;
  ui::uiFontSize = 26;  // two pixels a unit: the swatch stays in plain pixels
  ImDrawList* dl = nullptr;
  ImDrawList ref(ImGui::GetDrawListSharedData());
  ctx.Frame([&] {
    dl = ImGui::GetForegroundDrawList();
    const size_t before = static_cast<size_t>(dl->VtxBuffer.Size);
    legendSwatch(dl, 0xff00ff00u, "fit", 0xff0000ffu, 20.5f, 30);
    ASSERT_EQ(before, 0u);
    ref._ResetForNewFrame();
    ref.PushClipRectFullScreen();
    ref.PushTextureID(ImGui::GetIO().Fonts->TexID);
    ref.AddText(ImVec2(36.5f, 28), 0xff0000ffu, "fit");
    ASSERT_GE(dl->VtxBuffer.Size, 4);
    ImVec2 mn(1e9f, 1e9f), mx(-1e9f, -1e9f);
    for (int i = 0; i < 4; ++i) {
      const ImDrawVert& v = dl->VtxBuffer[i];
      EXPECT_EQ(v.col, 0xff00ff00u);
      mn = ImVec2(std::min(mn.x, v.pos.x), std::min(mn.y, v.pos.y));
      mx = ImVec2(std::max(mx.x, v.pos.x), std::max(mx.y, v.pos.y));
    }
    EXPECT_EQ(mn.x, 20.5f);
    EXPECT_EQ(mn.y, 30);
    EXPECT_EQ(mx.x, 30.5f);
    EXPECT_EQ(mx.y, 40);
    // The label's glyphs are those the list draws for the label at (x + 16, y - 2).
    ASSERT_EQ(dl->VtxBuffer.Size - 4, ref.VtxBuffer.Size);
    for (int i = 0; i < ref.VtxBuffer.Size; ++i) {
      EXPECT_EQ(dl->VtxBuffer[i + 4].pos.x, ref.VtxBuffer[i].pos.x) << i;
      EXPECT_EQ(dl->VtxBuffer[i + 4].pos.y, ref.VtxBuffer[i].pos.y) << i;
      EXPECT_EQ(dl->VtxBuffer[i + 4].col, 0xff0000ffu) << i;
    }
  });
  ui::uiFontSize = saved;
}

}  // namespace
}  // namespace quev::app::defect
