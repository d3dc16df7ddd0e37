// Ordered Gaussian draws: generator outputs taken sequentially, Box-Muller applied in parallel.
#include "core/gaussian_pass.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "common/parallel.hpp"
#include "core/pixel_round.hpp"
#include "core/rng.hpp"

namespace quev::core::detail {
namespace {

// A multiple of two keeps Box-Muller pairs within a slice.
constexpr size_t kSlice = 4096;

// Gaussians of the drawn outputs dr[lo..hi) into gauss[0..hi-lo); lo is even.
void Gaussians(const uint32_t* dr, size_t lo, size_t hi, double* gauss) {
  for (size_t k = lo; k < hi; k += 2) {
    double c = 0, s = 0;
    BoxMuller(dr[k], dr[k + 1], c, s);
    gauss[k - lo] = c;
    if (k + 1 < hi) gauss[k + 1 - lo] = s;
  }
}

// The whole pass on the calling thread, block after block.
void SerialPass(uint32_t seed, size_t n, const std::function<void(size_t, size_t, const double*)>& apply,
                size_t block) {
  Rng rng(seed);
  std::vector<uint32_t> drawn(std::min(block, n + (n & 1)));
  std::vector<double> gauss(kSlice);
  for (size_t b0 = 0; b0 < n; b0 += block) {
    const size_t count = std::min(block, n - b0);
    rng.Fill(drawn.data(), 2 * ((count + 1) / 2));
    for (size_t lo = 0; lo < count; lo += kSlice) {
      const size_t hi = std::min(count, lo + kSlice);
      Gaussians(drawn.data(), lo, hi, gauss.data());
      apply(b0 + lo, b0 + hi, gauss.data());
    }
  }
}

}  // namespace

void GaussianPass(uint32_t seed, size_t n, const std::function<void(size_t, size_t, const double*)>& apply,
                  size_t block) {
  if (n == 0) return;
  block = block == 0 ? kGaussianBlock : (block + 1) / 2 * 2;
  const size_t blocks = (n + block - 1) / block;
  const size_t slicesPerBlock = (block + kSlice - 1) / kSlice;
  auto blockCount = [&](size_t b) { return std::min(block, n - b * block); };
  auto slicesOf = [&](size_t b) { return (blockCount(b) + kSlice - 1) / kSlice; };
  size_t totalSlices = 0;
  for (size_t b = 0; b < blocks; ++b) totalSlices += slicesOf(b);
  const auto workers = static_cast<int64_t>(std::clamp<size_t>(common::Workers(), 1, totalSlices));
  if (workers == 1) {
    SerialPass(seed, n, apply, block);
    return;
  }

  // One producer draws the generator's outputs block after block, in order, into a ring of
  // buffers; the workers take slices in order, wait until their block is drawn, turn it into
  // Gaussians and apply them. A buffer is drawn again only once every slice of the block it
  // held is done, and slices are taken in order, so the producer never waits on a slice that
  // waits on it. A failure anywhere sets `failed`, which releases every wait, so the pass ends
  // and the failure is rethrown.
  constexpr size_t kRing = 3;
  const size_t cap = std::min(block, n + (n & 1));
  std::vector<uint32_t> ring[kRing];
  for (auto& r : ring) r.resize(cap);
  std::atomic<size_t> produced{0};  // blocks drawn so far
  std::atomic<size_t> done[kRing] = {};  // finished slices of the block a buffer holds
  std::atomic<bool> failed{false};
  auto fail = [&] {
    failed.store(true);
    // Both counters are bumped so their waiters look again and see the failure.
    produced.fetch_add(1);
    produced.notify_all();
    for (auto& d : done) {
      d.fetch_add(1);
      d.notify_all();
    }
  };
  std::thread producer;
  try {
    producer = std::thread([&] {
      Rng rng(seed);
      for (size_t b = 0; b < blocks; ++b) {
        const size_t j = b % kRing;
        if (b >= kRing) {
          const size_t need = slicesOf(b - kRing);
          for (size_t v = done[j].load(); v < need && !failed.load(); v = done[j].load()) done[j].wait(v);
          if (failed.load()) return;
          done[j].store(0);
        }
        rng.Fill(ring[j].data(), 2 * ((blockCount(b) + 1) / 2));
        produced.store(b + 1);
        produced.notify_all();
      }
    });
  } catch (const std::system_error&) {
    SerialPass(seed, n, apply, block);  // no thread to draw ahead: all of it here
    return;
  }

  std::atomic<size_t> next{0};
  try {
    common::ParallelRows(workers, [&](int64_t, int64_t) {
      try {
        std::vector<double> gauss(kSlice);
        for (size_t s = next.fetch_add(1); s < totalSlices && !failed.load(); s = next.fetch_add(1)) {
          // Slice s lies in block b (all blocks but the last have the same slice count).
          const size_t b = s / slicesPerBlock, within = s % slicesPerBlock;
          for (size_t v = produced.load(); v <= b && !failed.load(); v = produced.load()) produced.wait(v);
          if (failed.load()) return;
          const size_t lo = within * kSlice, hi = std::min(blockCount(b), lo + kSlice);
          Gaussians(ring[b % kRing].data(), lo, hi, gauss.data());
          apply(b * block + lo, b * block + hi, gauss.data());
          const size_t j = b % kRing;
          if (done[j].fetch_add(1) + 1 == slicesOf(b)) done[j].notify_all();
        }
      } catch (...) {
        fail();
        throw;
      }
    });
  } catch (...) {
    fail();
    producer.join();
    throw;
  }
  producer.join();
}

void NoisyBytes(const double* __restrict value, const double* __restrict g, size_t n, double shot, double read2,
                uint8_t* __restrict out) {
  for (size_t i = 0; i < n; ++i) {
    const double v = value[i];
    out[i] = RoundByte(v + g[i] * std::sqrt(std::max(v, 0.0) * shot + read2));
  }
}

void NoisyBytes(const uint8_t* __restrict value, const double* __restrict g, size_t n, double shot, double read2,
                uint8_t* __restrict out) {
  for (size_t i = 0; i < n; ++i) {
    const double v = value[i];
    out[i] = RoundByte(g[i] * std::sqrt(std::max(v, 0.0) * shot + read2) + v);
  }
}

}  // namespace quev::core::detail
