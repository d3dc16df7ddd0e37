// Gaussian draws in a generator's order, with the costly arithmetic spread over workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quev::core::detail {

// Pixels per block of the pass; even, so a Box-Muller pair never spans two blocks.
inline constexpr size_t kGaussianBlock = size_t{1} << 20;

// Calls apply(begin, end, g) over consecutive ranges covering 0..n-1, where g[k] is the
// Gaussian that draw number begin + k of n successive NextGaussian calls on a fresh
// Rng(seed) returns. The generator steps run in order on the calling thread; the logarithms,
// roots and sines and the apply calls run on workers, on disjoint ranges.
// block (even) is for tests; 0 means kGaussianBlock.
void GaussianPass(uint32_t seed, size_t n, const std::function<void(size_t, size_t, const double*)>& apply,
                  size_t block = 0);

// out[i] = RoundByte(v + g[i] * sqrt(max(v, 0) * shot + read2)) with v = value[i]; the row
// kernels of the noise passes.
void NoisyBytes(const double* value, const double* g, size_t n, double shot, double read2, uint8_t* out);
void NoisyBytes(const uint8_t* value, const double* g, size_t n, double shot, double read2, uint8_t* out);

}  // namespace quev::core::detail
