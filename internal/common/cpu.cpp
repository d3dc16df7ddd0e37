// Run-time choice of the vector instruction level.
#include "common/cpu.hpp"

#include <algorithm>
#include <atomic>

namespace quev::common {
namespace {

Isa Detect() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    return Isa::Avx512;
  }
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Isa::Avx2;
#endif
  return Isa::Plain;
}

std::atomic<int> g_cap{static_cast<int>(Isa::Avx512)};

}  // namespace

Isa DetectedIsa() {
  static const Isa detected = Detect();
  return detected;
}

Isa VectorIsa() {
  return static_cast<Isa>(std::min(static_cast<int>(DetectedIsa()), g_cap.load(std::memory_order_relaxed)));
}

ScopedIsa::ScopedIsa(Isa cap) : previous_(g_cap.exchange(static_cast<int>(cap))) {}
ScopedIsa::~ScopedIsa() { g_cap.store(previous_); }

}  // namespace quev::common
