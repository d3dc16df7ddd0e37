// The UI font size and unit.
#include "ui/units.hpp"

#include <cmath>

namespace quev::ui {

float uiFontSize = kDefaultFontPx;

void SetFontPx(double px) {
  float f = static_cast<float>(px);
  if (std::isnan(f)) f = kDefaultFontPx;
  if (f < kMinFontPx) f = kMinFontPx;
  if (f > kMaxFontPx) f = kMaxFontPx;
  uiFontSize = f;
}

float sc(float v) { return v * uiFontSize / 13.0f; }

}  // namespace quev::ui
