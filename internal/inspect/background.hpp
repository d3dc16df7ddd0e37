// Local median background per material and the corrected values the interval rule judges.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "inspect/exclusion.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"

namespace quev::inspect::detail {

struct LocalBackground {
  common::Buffer<int16_t> resid;  // grey value minus local median; 0 where no residual was taken
  std::array<bool, kMaterials> use{};
  std::array<double, kMaterials> anchor{};  // mean of the local medians of the material
  std::array<int64_t, kMaterials> count{};
  std::array<double, kMaterials> sumV{}, sumD{}, sumDD{};
  std::array<int16_t, kMaterials> minD{}, maxD{};

  bool active(int m) const { return use[m] && count[m] > 0; }
  double value(int64_t pixel, int m) const {
    return std::clamp(static_cast<double>(resid[static_cast<size_t>(pixel)]) + anchor[m], 0.0, 255.0);
  }
  double mean(int m) const { return sumV[m] / static_cast<double>(count[m]); }
  double std(int m) const {
    const double c = static_cast<double>(count[m]);
    const double md = sumD[m] / c;
    return std::sqrt(std::max(0.0, sumDD[m] / c - md * md));
  }
  std::pair<uint8_t, uint8_t> minmax(int m) const;
};

// Median of the same material's eligible pixels in the (2r+1)^2 window (rank floor(n/2)),
// for every material whose use is on.
LocalBackground computeBackground(const ImageView& img, const Mask& excl, int64_t radius, const RegionsView& reg,
                                  const std::array<bool, kMaterials>& use);

}  // namespace quev::inspect::detail
