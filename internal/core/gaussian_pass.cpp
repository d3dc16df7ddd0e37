// Ordered Gaussian draws: generator outputs taken sequentially, Box-Muller applied in parallel.
#include "core/gaussian_pass.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>
#include <vector>

#include "common/parallel.hpp"
#include "core/pixel_round.hpp"
#include "core/rng.hpp"

namespace quev::core::detail {
namespace {

// Fills out[0..n) with the next n outputs of the generator: the step of Rng::Next, inlined
// so the one sequential part of the pass runs as a tight loop.
void Draw(Rng& rng, uint32_t* out, size_t n) {
  uint32_t a = rng.a, b = rng.b, c = rng.c, d = rng.d;
  for (size_t k = 0; k < n; ++k) {
    uint32_t t = a + b + d + 1;
    d = d + 1;
    a = b ^ (b >> 9);
    b = 9 * c;
    c = std::rotl(c, 21) + t;
    out[k] = t;
  }
  rng.a = a;
  rng.b = b;
  rng.c = c;
  rng.d = d;
}

}  // namespace

void GaussianPass(uint32_t seed, size_t n, const std::function<void(size_t, size_t, const double*)>& apply,
                  size_t block) {
  if (n == 0) return;
  block = block == 0 ? kGaussianBlock : (block + 1) / 2 * 2;
  Rng rng(seed);
  // Each pair of Gaussians takes two generator outputs; an odd tail still draws a whole pair.
  // Two draw buffers: while the workers turn one block into Gaussians, a helper thread draws
  // the next block, in order, from the same generator.
  const size_t cap = std::min(block, n + (n & 1));
  std::vector<uint32_t> draws[2] = {std::vector<uint32_t>(cap), std::vector<uint32_t>(cap)};
  std::vector<double> gauss(cap);
  // Sub-ranges of a block handed to one worker; a multiple of two keeps pairs together.
  constexpr int64_t kSlice = 4096;
  auto blockCount = [&](size_t begin) { return std::min(block, n - begin); };
  auto fill = [&](size_t begin, std::vector<uint32_t>& buf) { Draw(rng, buf.data(), 2 * ((blockCount(begin) + 1) / 2)); };
  fill(0, draws[0]);
  int cur = 0;
  for (size_t begin = 0; begin < n; begin += block) {
    const size_t count = blockCount(begin);
    const size_t next = begin + block;
    std::thread ahead;
    if (next < n) ahead = std::thread(fill, next, std::ref(draws[1 - cur]));
    const uint32_t* dr = draws[cur].data();
    const int64_t slices = (static_cast<int64_t>(count) + kSlice - 1) / kSlice;
    common::ParallelRows(slices, [&](int64_t s0, int64_t s1) {
      const size_t lo = static_cast<size_t>(s0 * kSlice);
      const size_t hi = std::min(count, static_cast<size_t>(s1 * kSlice));
      for (size_t k = lo; k < hi; k += 2) {
        // The same expressions as Rng::NextGaussian, so every value is bit-identical.
        double u1 = static_cast<double>(dr[k]) * 0x1p-32;
        double u2 = static_cast<double>(dr[k + 1]) * 0x1p-32;
        if (u1 < 1e-12) u1 = 1e-12;
        double r = std::sqrt(-2.0 * std::log(u1));
        double theta = 6.283185307179586 * u2;
        gauss[k] = r * std::cos(theta);
        if (k + 1 < hi) gauss[k + 1] = r * std::sin(theta);
      }
      apply(begin + lo, begin + hi, gauss.data() + lo);
    });
    if (ahead.joinable()) ahead.join();
    cur = 1 - cur;
  }
}

QUEV_HOT_LOOP
void NoisyBytes(const double* __restrict value, const double* __restrict g, size_t n, double shot, double read2,
                uint8_t* __restrict out) {
  for (size_t i = 0; i < n; ++i) {
    const double v = value[i];
    out[i] = RoundByte(v + g[i] * std::sqrt(std::max(v, 0.0) * shot + read2));
  }
}

QUEV_HOT_LOOP
void NoisyBytes(const uint8_t* __restrict value, const double* __restrict g, size_t n, double shot, double read2,
                uint8_t* __restrict out) {
  for (size_t i = 0; i < n; ++i) {
    const double v = value[i];
    out[i] = RoundByte(g[i] * std::sqrt(std::max(v, 0.0) * shot + read2) + v);
  }
}

}  // namespace quev::core::detail
