// The AVX2 blur: both passes in single precision, and the plain sum wherever that cannot be sure.
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/blur_rows.hpp"

namespace quev::core::detail {
namespace {

// Why the bytes match the plain passes: with u = 2^-24, a single-precision pass of n taps over
// values below 256 lies within n u 256 of its real sum, and rounding the taps adds u 256, so
// v + 0.5 lies within (2n + 3) u 256 of the real value, which the plain passes give to within
// 1e-11. Where v + 0.5 is farther than twice that from a whole number, both round alike; the
// other pixels are redone with the plain sums.
float NearBound(int64_t taps) { return static_cast<float>(2 * (2 * taps + 3)) * 0x1p-16f; }

#define QUEV_AVX2 __attribute__((target("avx2")))
#define QUEV_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

QUEV_AVX2 void ToFloats(const uint8_t* src, int64_t n, float* dst) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    int64_t eight;
    std::memcpy(&eight, src + i, 8);
    _mm256_storeu_ps(dst + i, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight))));
  }
  for (; i < n; ++i) dst[i] = src[i];
}

QUEV_AVX2 void Horizontal(const float* padded, int64_t width, const float* k, int64_t taps, float* out) {
  int64_t x = 0;
  for (; x + 64 <= width; x += 64) {
    const float* s = padded + x;
    const __m256 k0 = _mm256_set1_ps(k[0]);
    __m256 a[8];
    for (int j = 0; j < 8; ++j) a[j] = _mm256_mul_ps(_mm256_loadu_ps(s + 8 * j), k0);
    for (int64_t i = 1; i < taps; ++i) {
      const __m256 ki = _mm256_set1_ps(k[i]);
      for (int j = 0; j < 8; ++j) a[j] = _mm256_add_ps(a[j], _mm256_mul_ps(_mm256_loadu_ps(s + i + 8 * j), ki));
    }
    for (int j = 0; j < 8; ++j) _mm256_storeu_ps(out + x + 8 * j, a[j]);
  }
  for (; x + 8 <= width; x += 8) {
    __m256 a = _mm256_mul_ps(_mm256_loadu_ps(padded + x), _mm256_set1_ps(k[0]));
    for (int64_t i = 1; i < taps; ++i)
      a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_loadu_ps(padded + x + i), _mm256_set1_ps(k[i])));
    _mm256_storeu_ps(out + x, a);
  }
  for (; x < width; ++x) {
    float a = padded[x] * k[0];
    for (int64_t i = 1; i < taps; ++i) a += padded[x + i] * k[i];
    out[x] = a;
  }
}

// Bytes of columns 0..width-1; the columns too near a rounding step go to redo.
QUEV_AVX2 void Vertical(const float* const* rows, int64_t width, const float* k, int64_t taps, uint8_t* out,
                        std::vector<int32_t>& redo) {
  const float near = NearBound(taps);
  const __m256 half = _mm256_set1_ps(0.5f), lo = _mm256_set1_ps(near), hi = _mm256_set1_ps(1 - near);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int64_t x = 0;
  // Eight chains of sums keep both adders busy; then as many 32-column blocks as remain.
  auto block = [&]<int N>(int64_t at) QUEV_AVX2_LAMBDA {
    const __m256 k0 = _mm256_set1_ps(k[0]);
    __m256 a[N];
    for (int j = 0; j < N; ++j) a[j] = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + at + 8 * j), k0);
    for (int64_t i = 1; i < taps; ++i) {
      const __m256 ki = _mm256_set1_ps(k[i]);
      const float* r = rows[i] + at;
      for (int j = 0; j < N; ++j) a[j] = _mm256_add_ps(a[j], _mm256_mul_ps(_mm256_loadu_ps(r + 8 * j), ki));
    }
    for (int q = 0; q < N; q += 4) {
      __m256i v[4];
      uint32_t close = 0;
      for (int j = 0; j < 4; ++j) {
        const __m256 t = _mm256_add_ps(a[q + j], half);
        const __m256 f = _mm256_sub_ps(t, _mm256_floor_ps(t));
        const __m256 n = _mm256_or_ps(_mm256_cmp_ps(f, lo, _CMP_LT_OQ), _mm256_cmp_ps(f, hi, _CMP_GT_OQ));
        close |= static_cast<uint32_t>(_mm256_movemask_ps(n)) << (8 * j);
        v[j] = _mm256_cvttps_epi32(t);
      }
      const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
      const int64_t base = at + 8 * q;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + base), _mm256_permutevar8x32_epi32(b, order));
      while (close != 0) {
        redo.push_back(static_cast<int32_t>(base + __builtin_ctz(close)));
        close &= close - 1;
      }
    }
  };
  for (; x + 64 <= width; x += 64) block.template operator()<8>(x);
  for (; x + 32 <= width; x += 32) block.template operator()<4>(x);
  for (; x < width; ++x) {
    float a = rows[0][x] * k[0];
    for (int64_t i = 1; i < taps; ++i) a += rows[i][x] * k[i];
    const float t = a + 0.5f;
    const float f = t - __builtin_floorf(t);
    if (f < near || f > 1 - near) redo.push_back(static_cast<int32_t>(x));
    out[x] = static_cast<uint8_t>(static_cast<int32_t>(t));
  }
}

}  // namespace

QUEV_AVX2 void BlurRowsAvx2(const uint8_t* src, int64_t w, int64_t h, const double* k, int64_t taps, int64_t y0,
                            int64_t y1, int64_t strip, uint8_t* out) {
  const int64_t r = taps / 2;
  std::vector<float> kf(k, k + taps);
  const int64_t ring = std::min(taps, h);
  const int64_t sw_max = std::min(w, strip);
  std::vector<float> hbuf(static_cast<size_t>(ring * sw_max));
  std::vector<float> padded(static_cast<size_t>(sw_max + 2 * r));
  std::vector<const float*> rows(static_cast<size_t>(taps));
  std::vector<int32_t> redo;
  for (int64_t c0 = 0; c0 < w; c0 += strip) {
    const int64_t sw = std::min(strip, w - c0);
    auto row_slot = [&](int64_t src_row) { return hbuf.data() + (src_row % ring) * sw; };
    auto horizontal = [&](int64_t y) {
      const uint8_t* s = src + y * w;
      // Columns c0-r .. c0+sw+r-1, the edge pixel repeated outside the image.
      const int64_t lo = c0 - r, hi = c0 + sw + r;
      const int64_t in0 = std::max<int64_t>(lo, 0), in1 = std::min<int64_t>(hi, w);
      float* p = padded.data();  // p[c - lo] holds column c
      for (int64_t c = lo; c < in0; ++c) p[c - lo] = s[0];
      ToFloats(s + in0, in1 - in0, p + (in0 - lo));
      for (int64_t c = in1; c < hi; ++c) p[c - lo] = s[w - 1];
      Horizontal(p, sw, kf.data(), taps, row_slot(y));
    };
    int64_t done = std::max<int64_t>(0, y0 - r);
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t need = std::min(y + r, h - 1);
      while (done <= need) horizontal(done++);
      for (int64_t i = 0; i < taps; ++i) rows[static_cast<size_t>(i)] = row_slot(std::clamp<int64_t>(y + i - r, 0, h - 1));
      uint8_t* o = out + y * w + c0;
      redo.clear();
      Vertical(rows.data(), sw, kf.data(), taps, o, redo);
      for (int32_t x : redo) o[x] = BlurPixelExact(src, w, h, c0 + x, y, k, taps);
    }
  }
}

}  // namespace quev::core::detail
