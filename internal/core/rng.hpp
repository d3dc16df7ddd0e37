// The engine's one seeded random generator.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quev::core {

// The Box-Muller pair of two generator outputs: NextGaussian returns c, then s.
inline void BoxMuller(uint32_t first, uint32_t second, double& c, double& s) {
  double u1 = static_cast<double>(first) * 0x1p-32;
  const double u2 = static_cast<double>(second) * 0x1p-32;
  if (u1 < 1e-12) u1 = 1e-12;
  const double r = std::sqrt(-2.0 * std::log(u1));
  const double theta = 6.283185307179586 * u2;
  c = r * std::cos(theta);
  s = r * std::sin(theta);
}

class Rng {
 public:
  explicit Rng(uint32_t seed);

  // The four words of the generator; a generator made from a state continues its stream.
  struct State {
    uint32_t a = 0, b = 0, c = 0, d = 0;
  };
  static Rng FromState(State s) { return Rng(s); }
  State state() const { return s_; }

  uint32_t Next() {
    State& s = s_;
    const uint32_t t = s.a + s.b + s.d + 1;
    s.d = s.d + 1;
    s.a = s.b ^ (s.b >> 9);
    s.b = 9 * s.c;
    s.c = std::rotl(s.c, 21) + t;
    return t;
  }
  // out[0..n) = the next n outputs of Next.
  void Fill(uint32_t* out, size_t n);
  // A uniform real in [0, 1) from exactly one Next.
  double Uniform() { return static_cast<double>(Next()) * 0x1p-32; }
  // An integer in 0..n-1; n must be at least 1.
  int64_t NextInt(int64_t n);
  double NextGaussian();

 private:
  explicit Rng(State s) : s_(s) {}

  State s_;
  double cached_ = 0;
  bool has_cached_ = false;
};

inline Rng NewRng(uint32_t seed) { return Rng(seed); }

}  // namespace quev::core
