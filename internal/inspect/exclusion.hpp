// The exclusion mask: a band along material boundaries and the skipped pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "common/buffer.hpp"
#include "inspect/input.hpp"

namespace quev::inspect::detail {

// One byte per pixel, 1 = excluded; empty means no pixel is excluded.
using Mask = common::Bytes;

// A clear mask of n pixels in rows of w, zeroed on the workers rather than the calling thread.
Mask clearMask(int64_t w, int64_t h);

// The band of margin pixels on each side of every boundary between materials (and around the
// skip mask's edge), plus the skipped pixels; empty when nothing is excluded.
Mask edgeExclusion(const RegionsView& reg, int64_t margin);

// Every pixel within Chebyshev distance radius of a set pixel; two linear passes.
Mask grow(const Mask& mask, int64_t width, int64_t height, int64_t radius);

inline bool excluded(const Mask& m, int64_t i) { return !m.empty() && m[static_cast<size_t>(i)] != 0; }

}  // namespace quev::inspect::detail
