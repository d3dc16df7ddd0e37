// Rule sets and flag images.
#include "inspect/flags.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "inspect/flag_thresholds.hpp"

namespace quev::inspect::detail {

bool tileRulesActive(const MaterialParams& mp) {
  return mp.Enabled && (mp.Abs.active(Polarity::Bright) || mp.Abs.active(Polarity::Dark) ||
                        mp.Pct.active(Polarity::Bright) || mp.Pct.active(Polarity::Dark));
}

bool anyTileRules(const Params& p) {
  return std::any_of(p.Materials.begin(), p.Materials.end(), tileRulesActive);
}

std::optional<LocalBackground> backgroundFor(const ImageView& img, const Mask& excl, const RegionsView& reg, const Params& p) {
  std::array<bool, kMaterials> use{};
  for (int m = 0; m < kMaterials; ++m) use[m] = p.BackgroundRadius >= 1 && p.Materials[m].LocalBackground;
  if (std::find(use.begin(), use.end(), true) == use.end()) return std::nullopt;
  return computeBackground(img, excl, p.BackgroundRadius, reg, use);
}

std::optional<TileRef> tileRefFor(const ImageView& img, const Mask& excl, const RegionsView& reg, const Params& p) {
  if (!anyTileRules(p)) return std::nullopt;
  return buildTileRef(img, excl, p.tileSize(), reg, p.TileSmooth);
}

PolRules rulesFor(Polarity p, const MaterialParams& mp) {
  PolRules r;
  const int64_t floor = std::max<int64_t>(mp.MinArea, 1);
  if (!mp.IntervalOff) {
    r.interval = true;
    r.need[0] = std::max(mp.Size, floor);
  }
  if (mp.Abs.active(p)) {
    r.abs = true;
    r.absOff = mp.Abs.offset(p);
    r.need[1] = std::max(std::max<int64_t>(mp.Abs.size(p), 1), floor);
  }
  if (mp.Pct.active(p)) {
    r.pct = true;
    r.pctMul = p == Polarity::Bright ? 1 + mp.Pct.offset(p) / 100 : 1 - mp.Pct.offset(p) / 100;
    r.need[2] = std::max(std::max<int64_t>(mp.Pct.size(p), 1), floor);
  }
  return r;
}

namespace {

// Integer forms of the strict comparisons: for a whole value v and a real T, v > T holds exactly
// when v >= floor(T) + 1, and v < T exactly when v <= ceil(T) - 1 (floor and ceil are exact in
// floating point). The results are clamped to lo - 1 .. hi + 1, where "always" and "never" begin.
// lo is never negative, so truncation is the floor.
int32_t above(double T, int32_t lo, int32_t hi) {
  if (!(T < hi)) return hi + 1;  // also NaN: nothing compares greater
  if (T < lo) return lo;
  return static_cast<int32_t>(T) + 1;
}

int32_t below(double T, int32_t lo, int32_t hi) {
  if (!(T > lo)) return lo - 1;
  if (T > hi) return hi;
  const int32_t f = static_cast<int32_t>(T);
  return static_cast<double>(f) < T ? f : f - 1;  // ceil(T) - 1
}

struct Span {
  int64_t begin, end;
  int32_t t0, t1;
};

// The first k from k0 on (end at most) where mat[k] == m stops being In; sixteen bytes at a time.
template <bool In>
int64_t runEnd(const uint8_t* mat, int64_t k, const int64_t end, const uint8_t m) {
#ifdef __SSE2__
  const __m128i vm = _mm_set1_epi8(static_cast<char>(m));
  for (; k + 16 <= end; k += 16) {
    const auto eq = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mat + k)), vm)));
    const uint32_t stop = In ? ~eq & 0xFFFFu : eq;
    if (stop != 0) return k + std::countr_zero(stop);
  }
#endif
  while (k < end && (mat[k] == m) == In) ++k;
  return k;
}

constexpr int16_t kNever = 1000;  // beyond every grey level and residual

// One row of flags; the switches are template arguments so the loop has no branches. Everything
// is compared in 16-bit lanes: grey levels, residuals and thresholds all fit.
template <bool Bright, bool Resid, bool Excl, bool Tiles>
int64_t flagRow(const uint8_t* __restrict mat, const uint8_t* __restrict pix, const uint8_t* __restrict ex,
                const int16_t* __restrict rs, const int16_t* __restrict at, const int16_t* __restrict pt,
                uint8_t* __restrict out, const int64_t w, const uint8_t m, const int16_t iv) {
  for (int64_t x = 0; x < w; ++x) {
    const int16_t v = pix[x];
    int16_t u = v;
    if constexpr (Resid) u = rs[x];
    int16_t bits = Bright ? (u >= iv) : (u <= iv);
    if constexpr (Tiles) {
      bits = static_cast<int16_t>(bits | (Bright ? ((v >= at[x]) << 1) | ((v >= pt[x]) << 2)
                                                 : ((v <= at[x]) << 1) | ((v <= pt[x]) << 2)));
    }
    int16_t sel = mat[x] == m;
    if constexpr (Excl) sel = static_cast<int16_t>(sel & (ex[x] == 0));
    out[x] = static_cast<uint8_t>(bits & -sel);
  }
  int32_t count = 0;
  for (int64_t x = 0; x < w; ++x) count += out[x] != 0;
  return count;
}

using RowFn = int64_t (*)(const uint8_t*, const uint8_t*, const uint8_t*, const int16_t*, const int16_t*,
                          const int16_t*, uint8_t*, int64_t, uint8_t, int16_t);

template <bool B, bool R, bool E>
RowFn pickTiles(bool t) {
  return t ? &flagRow<B, R, E, true> : &flagRow<B, R, E, false>;
}
template <bool B, bool R>
RowFn pickExcl(bool e, bool t) {
  return e ? pickTiles<B, R, true>(t) : pickTiles<B, R, false>(t);
}
template <bool B>
RowFn pickResid(bool r, bool e, bool t) {
  return r ? pickExcl<B, true>(e, t) : pickExcl<B, false>(e, t);
}
RowFn pickRow(bool b, bool r, bool e, bool t) { return b ? pickResid<true>(r, e, t) : pickResid<false>(r, e, t); }

}  // namespace

Mask buildFlags(const ImageView& img, const RegionsView& reg, int m, Polarity pol, const LocalBackground* bg,
                const TileRef* tiles, const MaterialParams& mp, const PolRules& rules, const Mask& excl,
                int64_t* flagged) {
  const int64_t w = img.Width, h = img.Height;
  Mask flags(static_cast<size_t>(w * h), common::kNoFill);  // every row is written in full
  const bool useTiles = tiles != nullptr && tiles->has[m] && (rules.abs || rules.pct);
  const bool bright = pol == Polarity::Bright;
  // The interval rule as a threshold on the raw value, or on the residual when the background
  // judges: the corrected value grows with the residual, so one threshold covers it exactly.
  int32_t ivLo = kNever, ivHi = -kNever;  // flagged when v >= ivLo (bright) or v <= ivHi (dark)
  bool onResid = false;
  if (rules.interval) {
    if (bg) {
      onResid = true;
      for (int32_t r = -255; r <= 255; ++r) {
        const double u = std::clamp(static_cast<double>(r) + bg->anchor[m], 0.0, 255.0);
        if (bright && u > mp.High && ivLo == kNever) ivLo = r;
        if (!bright && u < mp.Low) ivHi = r;
      }
    } else if (bright) {
      ivLo = above(mp.High, 0, 255);
    } else {
      ivHi = below(mp.Low, 0, 255);
    }
  }
  const uint8_t* mats = reg.Material.data();
  const uint8_t* pixs = img.Pix.data();
  const uint8_t* exs = excl.empty() ? nullptr : excl.data();
  const int16_t* res = onResid ? bg->resid.data() : nullptr;
  uint8_t* outs = flags.data();
  std::mutex mu;
  int64_t total = 0;
  const RowFn row = pickRow(bright, onResid, exs != nullptr, useTiles);
  const ThresholdFn thresholds = useTiles ? pickThresholds(common::UseAvx2(), tiles->smooth, bright, rules.abs, rules.pct) : nullptr;
  const double absOff = rules.absOff, pctMul = rules.pctMul;
  // Batches claimed as workers come free: the rows' costs differ with their materials.
  common::ParallelBatches(h, 32, [&, mats, pixs, exs, res, outs, w, m, bright, ivLo, ivHi, useTiles, row, thresholds, absOff,
                           pctMul](int64_t y0, int64_t y1) {
    const int64_t W = w;
    const uint8_t M = static_cast<uint8_t>(m);
    // A rule that is off never flags: its threshold stays beyond every grey level.
    const int16_t never = bright ? kNever : -kNever;
    std::vector<int16_t> absT(static_cast<size_t>(W), never), pctT(static_cast<size_t>(W), never);
    // Column spans that blend the same tiles (one tile each without smoothing).
    std::vector<Span> spans;
    if (useTiles) {
      for (int64_t x = 0; x < W;) {
        Span sp{x, x, 0, 0};
        if (tiles->smooth) {
          sp.t0 = tiles->xi.i0[x];
          sp.t1 = tiles->xi.i1[x];
          while (sp.end < W && tiles->xi.i0[sp.end] == sp.t0 && tiles->xi.i1[sp.end] == sp.t1) ++sp.end;
        } else {
          sp.t0 = sp.t1 = tiles->xTile[x];
          while (sp.end < W && tiles->xTile[sp.end] == sp.t0) ++sp.end;
        }
        spans.push_back(sp);
        x = sp.end;
      }
    }
    int64_t count = 0;
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* __restrict mat = mats + y * W;
      const uint8_t* __restrict pix = pixs + y * W;
      const uint8_t* __restrict ex = exs ? exs + y * W : nullptr;
      const int16_t* __restrict rs = res ? res + y * W : nullptr;
      uint8_t* __restrict out = outs + y * W;
      // Per-pixel tile thresholds, as whole grey levels. The reference is evaluated span by span
      // where the blended tiles stay the same, with the arithmetic of the reference's own lookup,
      // and only on the runs of material m: the flags of other pixels are masked off.
      if (useTiles) {
        const double* Rm = tiles->ref[m].data();
        const int64_t nx = tiles->nx;
        const bool smooth = tiles->smooth;
        const int64_t ty0 = smooth ? tiles->yi.i0[y] : tiles->yTile[y], ty1 = smooth ? tiles->yi.i1[y] : ty0;
        const double wy = smooth ? tiles->yi.w[y] : 0;
        for (const Span& sp : spans) {
          const Corners q{Rm[ty0 * nx + sp.t0], Rm[ty0 * nx + sp.t1], Rm[ty1 * nx + sp.t0], Rm[ty1 * nx + sp.t1], wy};
          for (int64_t k = sp.begin; k < sp.end;) {
            k = runEnd<false>(mat, k, sp.end, M);
            const int64_t k0 = k;
            k = runEnd<true>(mat, k, sp.end, M);
            if (k > k0) thresholds(q, tiles->xi.w.data(), k0, k, absOff, pctMul, absT.data(), pctT.data());
          }
        }
      }
      count += row(mat, pix, ex, rs, absT.data(), pctT.data(), out, W, M, static_cast<int16_t>(bright ? ivLo : ivHi));
    }
    std::lock_guard lock(mu);
    total += count;
  });
  if (flagged) *flagged = total;
  return flags;
}

}  // namespace quev::inspect::detail
