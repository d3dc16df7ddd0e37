// What the defect-page, palette and product steps share: the values one step hands the next,
// and the small computations their enter actions and checks make.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/selftest.hpp"
#include "core/gray.hpp"
#include "inspect/params.hpp"
#include "inspect/report.hpp"
#include "ui/viewer.hpp"

namespace quev::app::selftest {

// Handed from step to step of one walk; zero until a passing check (or an enter action) writes
// them, and kept when a later one fails.
struct defectValues {
  int64_t goodFlagged = 0;
  int64_t overkillDefects = 0;
  int64_t overkillFlagged = 0;
  core::Rect drawn;                   // inspect-miss's rectangle
  std::array<core::Rect, 4> blocks{};  // red, green, blue, white
};
struct paletteValues {
  double widthBefore = 0;
  double widthFocus = 0;
  int64_t selectedBefore = 0;
  int64_t editedAfter = 0;
};

// The visible defect page; none without one.
defect::DefectPanel* defectPage(Selftest& st);
// Switches to every visible defect page, without its self-test hook.
void showDefectPage(App& a);
// The first three lights on at 512 (those the setting has), then every page is told.
void lightsOn(App& a);
// ReadSigma 0, ShotGain 0, seed 1.
void noiseOff(defect::DefectPanel& p);

// The colour blocks need this much of the model.
inline constexpr int64_t kBlocksMinW = 480;
inline constexpr int64_t kBlocksMinH = 100;
inline constexpr double kBlockSide = 50;
// Block i at x = i*120 + W/2 - 240, y = H/2 (integer halves), 50 x 50.
std::array<core::Rect, 4> colourBlocks(int64_t w, int64_t h);
// The bright rectangle of one block's colour (red, green, blue, white).
core::DefectStroke colourStroke(const core::Rect& block, int index);
// Sum of test - golden over the rectangle's truncated pixels, indexed by the golden width;
// pixels outside either image are left out.
double blockSum(const core::GrayImage& golden, const core::GrayImage& test, const core::Rect& r);
// The same as an integer over the test image's width (inspect-miss).
int64_t rectDiffSum(const core::GrayImage& golden, const core::GrayImage& test, const core::Rect& r);

// mean -/+ std/2, floored and ceiled, clamped to 0..255.
std::pair<double, double> overkillLimits(double mean, double std);
// Pixels of the report's materials that the parameters enable.
int64_t enabledPixels(const inspect::Report& rep, const inspect::Params& p);
// "[low,high]" of one material's limits, "%.0f" each.
std::string rangeText(const inspect::MaterialParams& m);
// The strict overlap of a defect box with a rectangle.
bool boxesOverlap(const core::Rect& drawn, const inspect::Rect& box);
// The defects of material sr whose boxes overlap the rectangle.
int64_t srHits(const inspect::Report& rep, const core::Rect& drawn);

// The screen point of an image point under the viewer's canvas origin, pan and zoom.
ImVec2 imageToScreen(const ui::Viewer& v, double x, double y);
ImVec2 imageToScreen(ImVec2 origin, ImVec2 pan, float zoom, double x, double y);
// The same inputs with Ctrl held.
std::vector<ui::viewerInput> withCtrl(std::vector<ui::viewerInput> in);

// The square of radius 12 about the point is all sr of the scene; false without one.
bool interiorSR(const model::Scene* s, int64_t x, int64_t y);
// Stroke B's column: the first x + 60, x + 68, ... x + 396 that is interior sr, else x + 60.
int64_t strokeBColumn(const model::Scene* s, int64_t x, int64_t y);
// RMS over sr pixels of the scene's light texture against a fresh product-free one; 0 without
// a scene, a light scene, a fresh one or sr pixels.
double srRmsDelta(const App& a);
double srRmsDelta(const model::Scene& s);

// The product checks' verdicts on the scene's options and its srRmsDelta.
inline constexpr double kProductRmsMin = 0.05;
inline constexpr double kProductOffRmsMax = 1e-9;
checkResult productVariationCheck(bool enabled, uint32_t seed, double rms);
checkResult productOffCheck(bool enabled, double rms);
checkResult productOnCheck(bool enabled, uint32_t seed, double rms);

// "%.Nf" of a real; the special values as NaN, +Inf and -Inf.
std::string fixedReal(double v, int decimals);

}  // namespace quev::app::selftest
