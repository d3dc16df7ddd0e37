// Ordered Gaussian draws: generator outputs taken sequentially, Box-Muller applied in parallel.
#include "core/gaussian_pass.hpp"

#include <algorithm>
#include <atomic>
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
  // One producer draws the generator's outputs block after block, in order, into a ring of
  // buffers; the workers take slices in order, wait until their block is drawn, turn it into
  // Gaussians and apply them. A buffer is drawn again only once every slice of the block it
  // held is done, and slices are taken in order, so the producer never waits on a slice that
  // waits on it.
  constexpr size_t kRing = 3;
  // A multiple of two keeps Box-Muller pairs within a slice.
  constexpr size_t kSlice = 4096;
  const size_t cap = std::min(block, n + (n & 1));
  const size_t blocks = (n + block - 1) / block;
  const size_t slicesPerBlock = (block + kSlice - 1) / kSlice;
  auto blockCount = [&](size_t b) { return std::min(block, n - b * block); };
  auto slicesOf = [&](size_t b) { return (blockCount(b) + kSlice - 1) / kSlice; };
  size_t totalSlices = 0;
  for (size_t b = 0; b < blocks; ++b) totalSlices += slicesOf(b);

  std::vector<uint32_t> ring[kRing];
  for (auto& r : ring) r.resize(cap);
  std::atomic<size_t> produced{0};  // blocks drawn so far
  std::atomic<size_t> done[kRing] = {};  // finished slices of the block a buffer holds
  std::thread producer([&] {
    Rng rng(seed);
    for (size_t b = 0; b < blocks; ++b) {
      const size_t j = b % kRing;
      if (b >= kRing) {
        const size_t need = slicesOf(b - kRing);
        for (size_t v = done[j].load(); v < need; v = done[j].load()) done[j].wait(v);
        done[j].store(0);
      }
      Draw(rng, ring[j].data(), 2 * ((blockCount(b) + 1) / 2));
      produced.store(b + 1);
      produced.notify_all();
    }
  });

  std::atomic<size_t> next{0};
  const auto workers = static_cast<int64_t>(std::clamp<size_t>(common::Workers(), 1, totalSlices));
  common::ParallelRows(workers, [&](int64_t, int64_t) {
    std::vector<double> gauss(kSlice);
    for (size_t s = next.fetch_add(1); s < totalSlices; s = next.fetch_add(1)) {
      // Slice s lies in block b (all blocks but the last have the same slice count).
      const size_t b = s / slicesPerBlock, within = s % slicesPerBlock;
      for (size_t v = produced.load(); v <= b; v = produced.load()) produced.wait(v);
      const uint32_t* dr = ring[b % kRing].data();
      const size_t lo = within * kSlice, hi = std::min(blockCount(b), lo + kSlice);
      for (size_t k = lo; k < hi; k += 2) {
        // The same expressions as Rng::NextGaussian, so every value is bit-identical.
        double u1 = static_cast<double>(dr[k]) * 0x1p-32;
        double u2 = static_cast<double>(dr[k + 1]) * 0x1p-32;
        if (u1 < 1e-12) u1 = 1e-12;
        double r = std::sqrt(-2.0 * std::log(u1));
        double theta = 6.283185307179586 * u2;
        gauss[k - lo] = r * std::cos(theta);
        if (k + 1 < hi) gauss[k + 1 - lo] = r * std::sin(theta);
      }
      apply(b * block + lo, b * block + hi, gauss.data());
      const size_t j = b % kRing;
      if (done[j].fetch_add(1) + 1 == slicesOf(b)) done[j].notify_all();
    }
  });
  producer.join();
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
