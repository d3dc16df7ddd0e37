// The blur's AVX2 rows. Each returns the first column it left to the plain loop.
#pragma once

#include <cstdint>

namespace quev::core::detail {

// out[x] = sum of padded[x + i] * k[i] over the taps, in tap order, one multiply and one add each.
int64_t HorizontalAvx2(const double* padded, int64_t width, const double* k, int64_t taps, double* out);
// out[x] = RoundUnit(sum of rows[i][x] * k[i]), in tap order.
int64_t VerticalAvx2(const double* const* rows, int64_t width, const double* k, int64_t taps, uint8_t* out);
// dst[i] = src[i].
int64_t ToDoublesAvx2(const uint8_t* src, int64_t n, double* dst);

}  // namespace quev::core::detail
