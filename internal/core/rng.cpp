// Seeded generator: splitmix32 seeding, a small-fast-counter step, Box-Muller Gaussians.
#include "core/rng.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quev::core {
namespace {

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x21F0AAADu;
  x ^= x >> 15;
  x *= 0x735A2D97u;
  x ^= x >> 15;
  return x;
}

}  // namespace

Rng::Rng(uint32_t seed) {
  constexpr uint32_t kGolden = 0x9E3779B9u;
  s_.a = Mix(seed + 1 * kGolden);
  s_.b = Mix(seed + 2 * kGolden);
  s_.c = Mix(seed + 3 * kGolden);
  s_.d = Mix(seed + 4 * kGolden);
}

void Rng::Fill(uint32_t* out, size_t n) {
  // A copy in locals keeps the state in registers for the whole loop.
  Rng r = *this;
  for (size_t k = 0; k < n; ++k) out[k] = r.Next();
  s_ = r.s_;
}

int64_t Rng::NextInt(int64_t n) {
  if (n < 1) {
    // No caller passes such a value; reaching here is a programming error.
    std::fputs("NextInt: invalid maxExclusive\n", stderr);
    std::abort();
  }
  double u = Uniform();
  auto k = static_cast<int64_t>(std::floor(static_cast<double>(n) * u));
  return std::min(k, n - 1);
}

double Rng::NextGaussian() {
  if (has_cached_) {
    has_cached_ = false;
    return cached_;
  }
  const uint32_t first = Next();
  double c = 0;
  BoxMuller(first, Next(), c, cached_);
  has_cached_ = true;
  return c;
}

}  // namespace quev::core
