// Per-material grey statistics of the pixels that take part.
#pragma once

#include <array>
#include <cstdint>

#include "inspect/exclusion.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"

namespace quev::inspect::detail {

struct StatsAcc {
  int64_t count = 0;
  double sum = 0, sumSq = 0;
  uint8_t min = 255, max = 0;
};

std::array<StatsAcc, kMaterials> parallelStats(const ImageView& img, const Mask& excl, const RegionsView& reg);

}  // namespace quev::inspect::detail
