// The engine's one seeded random generator.
#pragma once

#include <cstdint>

namespace quev::core {

class Rng {
 public:
  explicit Rng(uint32_t seed);

  uint32_t Next();
  // A uniform real in [0, 1) from exactly one Next.
  double Uniform() { return static_cast<double>(Next()) * 0x1p-32; }
  // An integer in 0..n-1; n must be at least 1.
  int64_t NextInt(int64_t n);
  double NextGaussian();

  uint32_t a = 0, b = 0, c = 0, d = 0;

 private:
  double cached_ = 0;
  bool has_cached_ = false;
};

inline Rng NewRng(uint32_t seed) { return Rng(seed); }

}  // namespace quev::core
