// The AVX2 span of the realign resampling; its bytes equal those of the plain loop.
#pragma once

#include <cstdint>

namespace quev::core::detail {

// One row span (columns ca..cb-1) of the safe columns, eight at a time, with the same real
// operations in the same order as the scalar loop, so the bytes are identical. Output column
// col samples s * (col * c - rs) + tx, s * (col * sn + rc) + ty; every position must leave
// x0 + 3 and y0 + 1 inside the image (a gather reads four bytes); total is the pixel count
// of src (W wide). Returns the first column not done.
int64_t RealignSpanAvx2(const uint8_t* src, int64_t W, int64_t total, double s, double c, double sn, double rs,
                        double rc, double tx, double ty, int64_t ca, int64_t cb, uint8_t* dst);

}  // namespace quev::core::detail
