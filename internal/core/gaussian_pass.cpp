// Ordered Gaussian draws: generator outputs taken sequentially, Box-Muller applied in parallel.
#include "core/gaussian_pass.hpp"

#include <cmath>
#include <vector>

#include "common/parallel.hpp"
#include "core/rng.hpp"

namespace quev::core::detail {

void GaussianPass(uint32_t seed, size_t n, const std::function<void(size_t, size_t, const double*)>& apply) {
  if (n == 0) return;
  Rng rng(seed);
  // Each pair of Gaussians takes two generator outputs; an odd tail still draws a whole pair.
  std::vector<uint32_t> draws(kGaussianBlock);
  std::vector<double> gauss(kGaussianBlock);
  // Sub-ranges of a block handed to one worker; a multiple of two keeps pairs together.
  constexpr int64_t kSlice = 4096;
  for (size_t begin = 0; begin < n; begin += kGaussianBlock) {
    const size_t count = std::min(kGaussianBlock, n - begin);
    const size_t pairs = (count + 1) / 2;
    for (size_t k = 0; k < 2 * pairs; ++k) draws[k] = rng.Next();
    const int64_t slices = (static_cast<int64_t>(count) + kSlice - 1) / kSlice;
    common::ParallelRows(slices, [&](int64_t s0, int64_t s1) {
      const size_t lo = static_cast<size_t>(s0 * kSlice);
      const size_t hi = std::min(count, static_cast<size_t>(s1 * kSlice));
      for (size_t k = lo; k < hi; k += 2) {
        // The same expressions as Rng::NextGaussian, so every value is bit-identical.
        double u1 = static_cast<double>(draws[k]) * 0x1p-32;
        double u2 = static_cast<double>(draws[k + 1]) * 0x1p-32;
        if (u1 < 1e-12) u1 = 1e-12;
        double r = std::sqrt(-2.0 * std::log(u1));
        double theta = 6.283185307179586 * u2;
        gauss[k] = r * std::cos(theta);
        if (k + 1 < hi) gauss[k + 1] = r * std::sin(theta);
      }
      apply(begin + lo, begin + hi, gauss.data() + lo);
    });
  }
}

}  // namespace quev::core::detail
