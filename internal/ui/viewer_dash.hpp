// The dash layout of the overlay's dashed rectangles, apart so that tests can check it.
#pragma once

#include <utility>
#include <vector>

namespace quev::ui::detail {

inline constexpr double kDashLength = 6;
inline constexpr double kDashPeriod = 10;
// Dashes start at most this far before the canvas and stop this far after it.
inline constexpr double kDashMargin = 10;
// An edge this far outside the canvas across its direction is still drawn.
inline constexpr double kDashEdgeSlack = 4;

// The dashes of an edge from a0 to a1 along an axis whose canvas spans [lo, hi]: 6 px every
// 10 px anchored at a0, skipping whole periods before lo - 10 and ending at hi + 10.
std::vector<std::pair<double, double>> DashSpans(double a0, double a1, double lo, double hi);

}  // namespace quev::ui::detail
