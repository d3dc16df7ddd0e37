// Seeded generator: splitmix32 seeding, a small-fast-counter step, Box-Muller Gaussians.
#include "core/rng.hpp"

#include <algorithm>
#include <bit>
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
  a = Mix(seed + 1 * kGolden);
  b = Mix(seed + 2 * kGolden);
  c = Mix(seed + 3 * kGolden);
  d = Mix(seed + 4 * kGolden);
}

uint32_t Rng::Next() {
  uint32_t t = a + b + d + 1;
  d = d + 1;
  a = b ^ (b >> 9);
  b = 9 * c;
  c = std::rotl(c, 21) + t;
  return t;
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
  double u1 = Uniform();
  double u2 = Uniform();
  if (u1 < 1e-12) u1 = 1e-12;
  double r = std::sqrt(-2.0 * std::log(u1));
  double theta = 6.283185307179586 * u2;
  cached_ = r * std::sin(theta);
  has_cached_ = true;
  return r * std::cos(theta);
}

}  // namespace quev::core
