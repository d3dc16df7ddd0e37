// 8-connected components of flag images on run-length rows, and the defect records.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "inspect/flags.hpp"
#include "inspect/report.hpp"

namespace quev::inspect::detail {

struct Run {
  int32_t y, x0, x1;  // x1 inclusive
};

struct RunTable {
  std::vector<Run> runs;        // raster order
  std::vector<int32_t> rowStart;  // H + 1 entries: runs of row y are [rowStart[y], rowStart[y + 1])
};

// Runs of the pixels whose byte has a bit of mask set (255: every non-zero pixel).
RunTable extractRunsBit(std::span<const uint8_t> flags, uint8_t mask, int64_t w, int64_t h);

// The same for several masks in one pass over the flags: one table per mask, in their order.
std::vector<RunTable> extractRunsBits(std::span<const uint8_t> flags, std::span<const uint8_t> masks, int64_t w,
                                      int64_t h);

// Component number of every run, numbered in order of first run; and the count.
std::vector<int32_t> labelRuns(const RunTable& t, int32_t& components);

struct Accepted {
  Mask mask;                  // rule bits of the accepted components per pixel
  int64_t dropped = 0;        // flagged groups with no accepted pixel
};

Accepted acceptRules(std::span<const uint8_t> flags, int64_t w, int64_t h, const std::array<int64_t, 3>& need);

// Defects of the accepted mask in label order; bg and tiles may be null.
std::vector<Defect> analyzeAccepted(const ImageView& img, std::span<const uint8_t> accepted, int m, Polarity pol,
                                    const MaterialParams& mp, const PolRules& rules, const LocalBackground* bg,
                                    const TileRef* tiles);

}  // namespace quev::inspect::detail
