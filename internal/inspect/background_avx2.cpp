// The AVX2 median background: column histograms moved down the rows, window counts moved along them.
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "common/buffer.hpp"
#include "inspect/background_rows.hpp"

namespace quev::inspect::detail {
namespace {

#define QUEV_AVX2 __attribute__((target("avx2")))
#define QUEV_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Output columns handled together: their column histograms (about 150 KB at radius 8) stay in
// the second-level cache while the band walks down its rows.
constexpr int64_t kBand = 256;

// Counts come in 16 lanes of 16 bits, one register: per column the coarse bins (value / 16) and,
// per coarse bin, its 16 fine bins. Lane i holds the count of values up to bin i, not of bin i
// alone: sums of such columns are the prefix sums a median search needs, with nothing to add up
// per pixel. Fine counts are stored by coarse bin, so one bin of consecutive columns lies together.
constexpr int64_t kLanes = 16;

// Lane i is 1 from lane `from` on: what one value adds to a column's counts. Row 16, the coarse
// bin of kBackgroundOut, adds nothing.
constexpr std::array<std::array<uint16_t, kLanes>, kLanes + 1> kFrom = [] {
  std::array<std::array<uint16_t, kLanes>, kLanes + 1> t{};
  for (int f = 0; f < kLanes; ++f)
    for (int i = f; i < kLanes; ++i) t[f][i] = 1;
  return t;
}();
alignas(32) constexpr auto kFromTable = kFrom;

// Rows ahead that a band asks the cache for.
constexpr int64_t kAhead = 4;

inline void Prefetch(const void* p, int64_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (int64_t i = 0; i < bytes; i += 64) _mm_prefetch(c + i, _MM_HINT_T0);
  if (bytes > 0) _mm_prefetch(c + bytes - 1, _MM_HINT_T0);
}

QUEV_AVX2_INLINE __m256i Load(const uint16_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

// Every lane set to lane 15.
QUEV_AVX2_INLINE __m256i LastLane(__m256i v) {
  const __m256i q = _mm256_permute4x64_epi64(v, 0xFF);
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(q, 0xFF), 0xFF);
}

// Lanes whose (growing) count reaches t.
QUEV_AVX2_INLINE __m256i Reaching(__m256i counts, __m256i t) {
  return _mm256_cmpeq_epi16(_mm256_max_epu16(counts, t), counts);
}

// The first lane set; the caller knows there is one.
QUEV_AVX2_INLINE int First(__m256i mask) {
  return __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(mask))) >> 1;
}

// Window counts of the columns `cols` (registers of 16 counts, one per local column) moved from
// the window of column `from` to that of x > from. A jump longer than r is cheaper as a sum of
// the window's columns.
QUEV_AVX2_INLINE __m256i Moved(__m256i counts, const uint16_t* cols, int64_t from, int64_t x, int64_t r) {
  const int64_t side = 2 * r + 1;
  if (x == from + 1) {  // the usual step
    return _mm256_sub_epi16(_mm256_add_epi16(counts, Load(cols + (x + side) * kLanes)), Load(cols + x * kLanes));
  }
  if (x - from > r) {
    counts = _mm256_setzero_si256();
    for (int64_t L = x + 1; L <= x + side; ++L) counts = _mm256_add_epi16(counts, Load(cols + L * kLanes));
    return counts;
  }
  for (int64_t q = from + 1; q <= x; ++q)
    counts = _mm256_sub_epi16(_mm256_add_epi16(counts, Load(cols + (q + side) * kLanes)), Load(cols + q * kLanes));
  return counts;
}

// The column histograms of one band of output columns [bx0, bx1) over the window rows of one
// image row. Local column L = x - bx0 + r + 1 holds image column x; columns outside the image
// stay empty, so windows at the image edges need no special case. Local column 0 is always empty.
class Band {
 public:
  explicit Band(const BackgroundPass& p) : p_(p), r_(p.r), ringRows_(2 * p.r + 2) {
    const int64_t cols = kBand + 2 * r_ + 1;
    store_.resize(static_cast<size_t>((kLanes + 1) * cols * kLanes + kLanes), common::kNoFill);
    uint16_t* base = store_.data();
    base += (32 - reinterpret_cast<uintptr_t>(base) % 32) % 32 / sizeof(uint16_t);  // aligned registers
    coarse_ = base;
    fine_ = base + cols * kLanes;
    ring_.resize(static_cast<size_t>(ringRows_ * (kBand + 2 * r_)), common::kNoFill);
    med_.resize(kBand, 0);
  }

  void select(int64_t bx0, int64_t bx1) {
    bx0_ = bx0;
    n_ = bx1 - bx0;
    cols_ = n_ + 2 * r_ + 1;
    x0_ = std::max<int64_t>(0, bx0 - r_);
    x1_ = std::min(p_.w, bx1 + r_);
  }

  // True when row y has a pixel that takes part in the band.
  QUEV_AVX2 bool any(int64_t y) const {
    const int64_t b = y * p_.w + bx0_;
    const uint8_t* mat = p_.material + b;
    const uint8_t* ex = p_.excl ? p_.excl + b : nullptr;
    const __m256i mm = _mm256_set1_epi8(static_cast<char>(p_.m)), zero = _mm256_setzero_si256();
    int64_t x = 0;
    for (; x + 32 <= n_; x += 32) {
      __m256i e = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mat + x)), mm);
      if (ex) {
        e = _mm256_and_si256(e, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ex + x)), zero));
      }
      if (_mm256_movemask_epi8(e)) return true;
    }
    for (; x < n_; ++x)
      if (mat[x] == p_.m && !(ex && ex[x])) return true;
    return false;
  }

  // The histograms of rows y-r..y+r (those inside the image).
  QUEV_AVX2 void rebuild(int64_t y) {
    std::memset(coarse_, 0, static_cast<size_t>(cols_ * kLanes) * sizeof(uint16_t));
    std::memset(fine_, 0, static_cast<size_t>(kLanes * cols_ * kLanes) * sizeof(uint16_t));
    for (int64_t yy = std::max<int64_t>(0, y - r_); yy <= std::min(p_.h - 1, y + r_); ++yy) {
      fill(yy);
      apply<true>(ring(yy));
    }
  }

  // From the histograms of row y-1 to those of row y.
  QUEV_AVX2 void step(int64_t y) {
    if (y - r_ - 1 < 0 || y + r_ >= p_.h) {
      if (y - r_ - 1 >= 0) apply<false>(ring(y - r_ - 1));
      if (y + r_ < p_.h) {
        fill(y + r_);
        apply<true>(ring(y + r_));
      }
      return;
    }
    fill(y + r_);
    // Both rows in one walk: the coarse counts change by one difference.
    const uint16_t* gone = ring(y - r_ - 1);
    const uint16_t* come = ring(y + r_);
    uint16_t* co = coarse_;
    uint16_t* fi = fine_;
    const int64_t x0 = x0_, x1 = x1_, shift = r_ + 1 - bx0_, segStride = cols_ * kLanes;
    for (int64_t x = x0; x < x1; ++x) {
      const uint16_t vo = gone[x - x0], vn = come[x - x0];
      if ((vo & vn) == kBackgroundOut) continue;  // neither takes part
      const int64_t L = x + shift;
      auto* cp = reinterpret_cast<__m256i*>(co + L * kLanes);
      const __m256i diff = _mm256_sub_epi16(Load(kFromTable[vn >> 4].data()), Load(kFromTable[vo >> 4].data()));
      _mm256_store_si256(cp, _mm256_add_epi16(_mm256_load_si256(cp), diff));
      if (vo != kBackgroundOut) {
        auto* fp = reinterpret_cast<__m256i*>(fi + (vo >> 4) * segStride + L * kLanes);
        _mm256_store_si256(fp, _mm256_sub_epi16(_mm256_load_si256(fp), Load(kFromTable[vo & 15].data())));
      }
      if (vn != kBackgroundOut) {
        auto* fp = reinterpret_cast<__m256i*>(fi + (vn >> 4) * segStride + L * kLanes);
        _mm256_store_si256(fp, _mm256_add_epi16(_mm256_load_si256(fp), Load(kFromTable[vn & 15].data())));
      }
    }
  }

  // Medians of the band's eligible pixels in row y.
  QUEV_AVX2 void row(int64_t y, int16_t* resid, BackgroundSums& sums) {
    const uint16_t* c = ring(y) + (bx0_ - x0_);
    int16_t* res = resid + y * p_.w + bx0_;
    if (y + kAhead < p_.h) Prefetch(res + kAhead * p_.w, n_ * static_cast<int64_t>(sizeof(int16_t)));
    uint8_t* med = med_.data();
    const int64_t r = r_;
    const int64_t none = -2 * r - 3;  // farther than r from any column
    const uint16_t* co = coarse_;
    const uint16_t* fi = fine_;
    const int64_t segStride = cols_ * kLanes;
    const __m256i one = _mm256_set1_epi16(1);
    // Window counts valid at column `at`. Each fine segment is brought up to date only when a
    // median falls in it. The one in use stays in registers (counts, column pointer, column):
    // while the median stays in it, its update does not wait for the coarse search, whose branch
    // is predicted.
    __m256i win = _mm256_setzero_si256();
    int64_t at = none;
    alignas(32) uint16_t seg[kLanes][kLanes] = {};
    int64_t segAt[kLanes];
    for (auto& q : segAt) q = none;
    int cur = 0;
    const uint16_t* fk = fi;
    int64_t curAt = none;
    __m256i fine = _mm256_setzero_si256();
    alignas(32) uint16_t prefix[kLanes + kLanes] = {};  // 0, then the window counts up to each coarse bin
    for (int64_t x = 0; x < n_; ++x) {
      if (c[x] == kBackgroundOut) {
        // Past the whole run of pixels that do not take part.
        const __m256i out = _mm256_set1_epi16(static_cast<int16_t>(kBackgroundOut));
        while (x + kLanes <= n_) {
          const auto more = static_cast<unsigned>(~_mm256_movemask_epi8(
              _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + x)), out)));
          if (more) {
            x += __builtin_ctz(more) >> 1;
            break;
          }
          x += kLanes;
        }
        while (x < n_ && c[x] == kBackgroundOut) ++x;
        if (x == n_) break;
      }
      win = Moved(win, co, at, x, r);
      at = x;
      // The median is the value of rank floor(n/2) + 1, counting from 1.
      const __m256i rank = _mm256_add_epi16(_mm256_srli_epi16(LastLane(win), 1), one);
      const __m256i reached = Reaching(win, rank);
      const int k = First(reached);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + 1), win);
      const __m256i below = _mm256_set1_epi16(static_cast<int16_t>(prefix[k]));  // values under segment k
      if (k != cur) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(seg[cur]), fine);
        segAt[cur] = curAt;
        cur = k;
        fk = fi + k * segStride;
        fine = _mm256_load_si256(reinterpret_cast<const __m256i*>(seg[k]));
        curAt = segAt[k];
      }
      fine = Moved(fine, fk, curAt, x, r);
      curAt = x;
      const int j = First(Reaching(fine, _mm256_sub_epi16(rank, below)));
      med[x] = static_cast<uint8_t>(k * 16 + j);
    }
    finish(c, med, res, n_, sums);
  }

 private:
  // Residuals and sums of one row's eligible pixels, whose codes are their grey values.
  QUEV_AVX2 static void finish(const uint16_t* c, const uint8_t* med, int16_t* res, int64_t n, BackgroundSums& sums) {
    const __m256i out = _mm256_set1_epi16(static_cast<int16_t>(kBackgroundOut)), ones = _mm256_set1_epi16(1);
    // 32-bit lanes hold a row's sums: each adds at most 2 * 255^2 per 16 pixels.
    __m256i sumV = _mm256_setzero_si256(), sumD = sumV, sumDD = sumV;
    __m256i lo = _mm256_set1_epi16(32767), hi = _mm256_set1_epi16(-32768);
    int64_t count = 0, x = 0;
    for (; x + kLanes <= n; x += kLanes) {
      const __m256i code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + x));
      const __m256i m = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(med + x)));
      const __m256i e = _mm256_cmpgt_epi16(out, code);
      const __m256i d = _mm256_sub_epi16(code, m);
      auto* r = reinterpret_cast<__m256i*>(res + x);
      _mm256_storeu_si256(r, _mm256_blendv_epi8(_mm256_loadu_si256(r), d, e));
      const __m256i de = _mm256_and_si256(d, e);
      sumV = _mm256_add_epi32(sumV, _mm256_madd_epi16(_mm256_and_si256(code, e), ones));
      sumD = _mm256_add_epi32(sumD, _mm256_madd_epi16(de, ones));
      sumDD = _mm256_add_epi32(sumDD, _mm256_madd_epi16(de, de));
      lo = _mm256_min_epi16(lo, _mm256_blendv_epi8(lo, d, e));
      hi = _mm256_max_epi16(hi, _mm256_blendv_epi8(hi, d, e));
      count += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(e))) / 2;
    }
    alignas(32) int32_t v[8], dd[8], ddd[8];
    alignas(32) int16_t l[16], h[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), sumV);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dd), sumD);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ddd), sumDD);
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), hi);
    BackgroundSums s = sums;
    s.count += count;
    for (int i = 0; i < 8; ++i) {
      s.sumV += v[i];
      s.sumD += dd[i];
      s.sumDD += ddd[i];
    }
    for (int i = 0; i < 16; ++i) {
      s.minD = std::min<int>(s.minD, l[i]);
      s.maxD = std::max<int>(s.maxD, h[i]);
    }
    for (; x < n; ++x)
      if (c[x] != kBackgroundOut) {
        const int d = c[x] - med[x];
        res[x] = static_cast<int16_t>(d);
        s.add(c[x], d);
      }
    sums = s;
  }

  // Codes of image row y over the band and its margins, kept while the row is in the window.
  uint16_t* ring(int64_t y) { return ring_.data() + (y % ringRows_) * (kBand + 2 * r_); }

  QUEV_AVX2 void fill(int64_t y) {
    uint16_t* out = ring(y);
    const int64_t b = y * p_.w + x0_, n = x1_ - x0_;
    const uint8_t* mat = p_.material + b;
    const uint8_t* pix = p_.pix + b;
    const uint8_t* ex = p_.excl ? p_.excl + b : nullptr;
    const uint8_t m = static_cast<uint8_t>(p_.m);
    // Rows lie a page or more apart, beyond what the hardware prefetches: ask for the next ones.
    if (y + kAhead < p_.h) {
      Prefetch(mat + kAhead * p_.w, n);
      Prefetch(pix + kAhead * p_.w, n);
      if (ex) Prefetch(ex + kAhead * p_.w, n);
    }
    const __m128i mm = _mm_set1_epi8(static_cast<char>(m)), zero = _mm_setzero_si128();
    const __m256i spare = _mm256_set1_epi16(static_cast<int16_t>(kBackgroundOut));
    int64_t x = 0;
    for (; x + 16 <= n; x += 16) {
      __m128i e = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mat + x)), mm);
      if (ex) e = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ex + x)), zero), e);
      const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pix + x)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_blendv_epi8(spare, v, _mm256_cvtepi8_epi16(e)));
    }
    for (; x < n; ++x) out[x] = mat[x] == m && !(ex && ex[x]) ? pix[x] : kBackgroundOut;
  }

  template <bool Add>
  QUEV_AVX2 void apply(const uint16_t* codes) {
    uint16_t* co = coarse_;
    uint16_t* fi = fine_;
    const int64_t x0 = x0_, x1 = x1_, shift = r_ + 1 - bx0_, segStride = cols_ * kLanes;
    for (int64_t x = x0; x < x1; ++x) {
      const uint16_t v = codes[x - x0];
      if (v == kBackgroundOut) continue;
      const int64_t L = x + shift, k = v >> 4;
      auto* cp = reinterpret_cast<__m256i*>(co + L * kLanes);
      auto* fp = reinterpret_cast<__m256i*>(fi + k * segStride + L * kLanes);
      const __m256i ck = Load(kFromTable[k].data()), fj = Load(kFromTable[v & 15].data());
      if constexpr (Add) {
        _mm256_store_si256(cp, _mm256_add_epi16(_mm256_load_si256(cp), ck));
        _mm256_store_si256(fp, _mm256_add_epi16(_mm256_load_si256(fp), fj));
      } else {
        _mm256_store_si256(cp, _mm256_sub_epi16(_mm256_load_si256(cp), ck));
        _mm256_store_si256(fp, _mm256_sub_epi16(_mm256_load_si256(fp), fj));
      }
    }
  }

  const BackgroundPass& p_;
  int64_t r_, ringRows_;
  int64_t bx0_ = 0, n_ = 0, cols_ = 0, x0_ = 0, x1_ = 0;
  common::Buffer<uint16_t> store_, ring_;
  common::Buffer<uint8_t> med_;  // the medians of a row's eligible pixels
  uint16_t* coarse_ = nullptr;
  uint16_t* fine_ = nullptr;
};

}  // namespace

void MedianRowsAvx2(const BackgroundPass& pass, int64_t y0, int64_t y1, int16_t* resid, BackgroundSums& sums) {
  Band band(pass);
  for (int64_t bx0 = 0; bx0 < pass.w; bx0 += kBand) {
    band.select(bx0, std::min(pass.w, bx0 + kBand));
    // The histograms hold the window rows of `cur`; a gap longer than r is cheaper as a rebuild.
    int64_t cur = -1;
    for (int64_t y = y0; y < y1; ++y) {
      if (!band.any(y)) continue;
      if (cur < 0 || y - cur > pass.r) {
        band.rebuild(y);
      } else {
        for (int64_t s = cur + 1; s <= y; ++s) band.step(s);
      }
      cur = y;
      band.row(y, resid, sums);
    }
  }
}

}  // namespace quev::inspect::detail
