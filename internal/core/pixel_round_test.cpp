#include "core/pixel_round.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/cpu.hpp"
#include "core/gray.hpp"

namespace quev::core {
namespace {

// Every form of the rounding rule agrees with ClampByte where it applies.
TEST(PixelRound, FormsAgreeWithClampByte) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> any = {-inf, inf, std::nan(""), -1e300, 1e300, -0.5, -0.49, 254.5, 255.49, 255.5, 300};
  std::vector<double> unit;  // values in 0..255: halves, just below and above them
  for (int i = 0; i <= 255; ++i) {
    for (double d : {0.0, 0.5, 0.25}) {
      const double v = i + d;
      if (v > 255) continue;
      unit.insert(unit.end(), {v, std::nextafter(v, -1.0), std::nextafter(v, 256.0)});
    }
  }
  unit.erase(std::remove_if(unit.begin(), unit.end(), [](double v) { return v < 0 || v > 255; }), unit.end());
  for (double v : any) EXPECT_EQ(detail::RoundByte(v), ClampByte(v)) << v;
  for (double v : unit) {
    ASSERT_EQ(detail::RoundByte(v), ClampByte(v)) << v;
    ASSERT_EQ(detail::RoundUnit(v), ClampByte(v)) << v;
  }
#if defined(__x86_64__)
  if (common::DetectedIsa() >= common::Isa::Avx2) {
    for (size_t i = 0; i + 4 <= unit.size(); i += 4) {
      alignas(16) int32_t got[4];
      [&]() __attribute__((target("avx2"))) {
        _mm_store_si128(reinterpret_cast<__m128i*>(got), detail::RoundUnit4(_mm256_loadu_pd(&unit[i])));
      }();
      for (size_t k = 0; k < 4; ++k) ASSERT_EQ(got[k], ClampByte(unit[i + k])) << unit[i + k];
    }
  }
#endif
}

}  // namespace
}  // namespace quev::core
