// AlignCapture and its pieces: the working-size fit at full resolution and gap filling.
#include "core/capture_align.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/parallel.hpp"
#include "core/align.hpp"
#include "core/downsample.hpp"

namespace quev::core {

namespace {

// The no-data rule for one row, applied in place to its validity entries.
void MaskRow(uint8_t* v, int64_t y, int64_t W, int64_t H) {
  if (y < kNoDataBorder || y >= H - kNoDataBorder) {
    std::fill(v, v + W, 1);
    return;
  }
  for (int64_t x = 0; x < W; ++x) v[x] = static_cast<uint8_t>(v[x] == 0);
  std::fill(v, v + std::min(W, kNoDataBorder), 1);
  std::fill(v + std::max<int64_t>(0, W - kNoDataBorder), v + W, 1);
}

// Fills the gaps of out; with mask (the validity list's own storage, W x H entries), each row of
// the list becomes the no-data mask once the row is filled.
GrayImage fillGaps(GrayImage out, const std::vector<uint8_t>& validList, uint8_t* mask = nullptr) {
  const int64_t W = out.Width, H = out.Height;
  if (W <= 0 || H <= 0 || out.Data.size() != static_cast<size_t>(W * H)) return out;
  const auto nValid = static_cast<int64_t>(validList.size());

  // Within each row: every gap takes its nearer neighbour, the left one on a tie.
  std::vector<uint8_t> hasData(static_cast<size_t>(H), 0);
  common::ParallelRows(H, [&](int64_t r0, int64_t r1) {
    for (int64_t y = r0; y < r1; ++y) {
      uint8_t* row = out.Data.data() + y * W;
      const int64_t base = y * W;
      // A wholly valid row has nothing to fill.
      if (base + W <= nValid && std::memchr(validList.data() + base, 0, static_cast<size_t>(W)) == nullptr) {
        hasData[static_cast<size_t>(y)] = 1;
        if (mask) MaskRow(mask + base, y, W, H);
        continue;
      }
      int64_t lastValid = -1;
      int64_t x = 0;
      // Only the part of the row the list covers can be valid.
      const int64_t covered = std::clamp<int64_t>(nValid - base, 0, W);
      const uint8_t* v = validList.data() + base;
      while (x < W) {
        // Skip the valid run starting at x.
        if (x < covered && v[x]) {
          const void* gap = std::memchr(v + x, 0, static_cast<size_t>(covered - x));
          const int64_t end = gap ? static_cast<const uint8_t*>(gap) - v : covered;
          lastValid = end - 1;
          x = end;
          continue;
        }
        int64_t end = x;
        while (end < covered && !v[end]) ++end;
        if (end >= covered) end = W;
        const bool left = lastValid >= 0, right = end < W;
        if (left || right) {
          for (int64_t k = x; k < end; ++k) {
            const bool takeLeft = left && (!right || end - k >= k - lastValid);
            row[k] = takeLeft ? row[lastValid] : row[end];
          }
        }
        x = end;
      }
      hasData[static_cast<size_t>(y)] = lastValid >= 0;
      if (mask) MaskRow(mask + base, y, W, H);
    }
  });

  // Rows without data copy the nearest row that had data, the upper one on a tie.
  std::vector<int64_t> source(static_cast<size_t>(H), -1);
  int64_t above = -1;
  for (int64_t y = 0; y < H; ++y) {
    if (hasData[static_cast<size_t>(y)]) above = y;
    source[static_cast<size_t>(y)] = above;
  }
  int64_t below = -1;
  bool any = false;
  for (int64_t y = H - 1; y >= 0; --y) {
    if (hasData[static_cast<size_t>(y)]) {
      below = y;
      any = true;
      source[static_cast<size_t>(y)] = y;
      continue;
    }
    const int64_t up = source[static_cast<size_t>(y)];
    if (up < 0 || (below >= 0 && below - y < y - up)) source[static_cast<size_t>(y)] = below;
  }
  if (!any) return out;
  common::ParallelRows(H, [&](int64_t r0, int64_t r1) {
    for (int64_t y = r0; y < r1; ++y) {
      const int64_t s = source[static_cast<size_t>(y)];
      if (s != y) std::memcpy(out.Data.data() + y * W, out.Data.data() + s * W, static_cast<size_t>(W));
    }
  });
  return out;
}

}  // namespace

common::Result<CaptureAlignment> AlignCapture(const GrayImage& tpl, const GrayImage& capture,
                                              const std::vector<AlignRoi>& rois, int64_t factor,
                                              const AlignConfig& cfg) {
  const auto start = std::chrono::steady_clock::now();
  if (tpl.Empty() || capture.Empty()) return common::Fail(common::Error("AlignCapture: template and capture must not be nil"));
  for (const GrayImage* img : {&tpl, &capture}) {
    if (img->Data.size() != static_cast<size_t>(img->Width * img->Height)) {
      return common::Fail(common::Errorf("AlignCapture: a {}x{} image holds {} pixels", img->Width, img->Height,
                                         img->Data.size()));
    }
  }
  if (rois.size() < 2) return common::Fail(common::Errorf("AlignCapture: need at least 2 ROIs, got {}", rois.size()));
  if (auto ok = ValidateAlignConfig(cfg); !ok) return common::Fail(common::Wrapf(ok.error(), "AlignCapture: {}", ok.error()));
  const int64_t f = factor <= 0 ? 1 : factor;
  auto reduced = DownsampleArea(capture, f);
  if (!reduced) return common::Fail(common::Wrapf(reduced.error(), "AlignCapture: {}", reduced.error()));
  if (tpl.Width != reduced->Width || tpl.Height != reduced->Height) {
    return common::Fail(common::Errorf("AlignCapture: template is {}x{}, want the working size {}x{}", tpl.Width,
                                       tpl.Height, reduced->Width, reduced->Height));
  }

  std::vector<AlignRoi> scaled;
  scaled.reserve(rois.size());
  const double df = static_cast<double>(f);
  for (const AlignRoi& r : rois) scaled.push_back({r.Name, r.X / df, r.Y / df, r.W / df, r.H / df});

  CaptureAlignment out;
  out.Report = AlignWithRois(tpl, *reduced, scaled, cfg, Similarity{});
  out.Usable = out.Report.Fit && out.Report.Level != kLevelNg;
  if (out.Usable) {
    out.FullFit = FitToFullRes(f, *out.Report.Fit);
    Realigned re = RealignInput(capture, {}, out.FullFit);
    // The validity list turns into the no-data mask row by row while the gaps are filled.
    out.Image = fillGaps(std::move(re.Image), re.Valid, re.Valid.data());
    std::vector<uint8_t> noData = std::move(re.Valid);
    out.NoData = std::move(noData);
  }
  out.Factor = f;
  out.ElapsedMs =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
      1e6;
  return out;
}

Similarity FitToFullRes(int64_t f, const Similarity& fit) {
  if (f <= 1) return fit;
  const double df = static_cast<double>(f);
  const double h = (df - 1) / 2;
  const double th = Radians(fit.ThetaDeg), c = std::cos(th), s = std::sin(th);
  Similarity out = fit;
  out.Tx = df * fit.Tx + h * (1 - fit.Scale * (c - s));
  out.Ty = df * fit.Ty + h * (1 - fit.Scale * (s + c));
  return out;
}


GrayImage ReplicateNoData(const Realigned& r) { return fillGaps(r.Image, r.Valid); }

GrayImage ReplicateNoData(Realigned&& r) { return fillGaps(std::move(r.Image), r.Valid); }

}  // namespace quev::core
