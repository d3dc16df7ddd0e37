// The vector instruction level kernels choose at run time, and a cap for tests.
#pragma once

namespace quev::common {

// Ordered: a level implies the ones below it.
enum class Isa { Plain = 0, Avx2 = 1, Avx512 = 2 };

// What the processor offers (AVX2 comes with FMA, AVX-512 means the F, BW and VL subsets).
Isa DetectedIsa();

// The level a kernel uses: the detected one, lowered while a ScopedIsa lives.
Isa VectorIsa();
inline bool UseAvx2() { return VectorIsa() >= Isa::Avx2; }
inline bool UseAvx512() { return VectorIsa() >= Isa::Avx512; }

// For tests: caps the level (never raises it above the detected one) while it lives.
class ScopedIsa {
 public:
  explicit ScopedIsa(Isa cap);
  ~ScopedIsa();
  ScopedIsa(const ScopedIsa&) = delete;
  ScopedIsa& operator=(const ScopedIsa&) = delete;

 private:
  int previous_;
};

}  // namespace quev::common
