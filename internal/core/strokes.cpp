// Per-channel strength of a coloured defect.
#include "core/strokes.hpp"

#include <cmath>

namespace quev::core {

double DefectStroke::ChannelFactor(int channel) const {
  if (!HasColor || channel < 0 || channel > 2) return 1;
  double v = Color[static_cast<size_t>(channel)];
  if (std::isnan(v) || v < 0) return 0;
  return v > 1 ? 1 : v;
}

}  // namespace quev::core
