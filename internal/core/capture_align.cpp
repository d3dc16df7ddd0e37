// AlignCapture and its pieces: the working-size fit at full resolution and gap filling.
#include "core/capture_align.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/parallel.hpp"
#include "core/align.hpp"
#include "core/downsample.hpp"
#include "core/realign_rows.hpp"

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

// Fills the gaps of one row from its valid pixels (covered entries of v, the rest invalid);
// true when the row has data.
bool FillRow(uint8_t* row, const uint8_t* v, int64_t covered, int64_t W) {
  // A wholly valid row has nothing to fill.
  if (covered == W && std::memchr(v, 0, static_cast<size_t>(W)) == nullptr) return true;
  int64_t lastValid = -1;
  int64_t x = 0;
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
    // Every gap pixel takes its nearer neighbour, the left one on a tie.
    const bool left = lastValid >= 0, right = end < W;
    if (left || right) {
      for (int64_t k = x; k < end; ++k) {
        const bool takeLeft = left && (!right || end - k >= k - lastValid);
        row[k] = takeLeft ? row[lastValid] : row[end];
      }
    }
    x = end;
  }
  return lastValid >= 0;
}

// Rows without data copy the nearest row that had data, the upper one on a tie.
void CopyEmptyRows(GrayImage& out, const std::vector<uint8_t>& hasData) {
  const int64_t W = out.Width, H = out.Height;
  std::vector<int64_t> source(static_cast<size_t>(H), -1);
  int64_t above = -1;
  for (int64_t y = 0; y < H; ++y) {
    if (hasData[static_cast<size_t>(y)]) above = y;
    source[static_cast<size_t>(y)] = above;
  }
  int64_t below = -1;
  bool any = false;
  bool gaps = false;
  for (int64_t y = H - 1; y >= 0; --y) {
    if (hasData[static_cast<size_t>(y)]) {
      below = y;
      any = true;
      source[static_cast<size_t>(y)] = y;
      continue;
    }
    gaps = true;
    const int64_t up = source[static_cast<size_t>(y)];
    if (up < 0 || (below >= 0 && below - y < y - up)) source[static_cast<size_t>(y)] = below;
  }
  if (!any || !gaps) return;
  common::ParallelRows(H, [&](int64_t r0, int64_t r1) {
    for (int64_t y = r0; y < r1; ++y) {
      const int64_t s = source[static_cast<size_t>(y)];
      if (s != y) std::memcpy(out.Data.data() + y * W, out.Data.data() + s * W, static_cast<size_t>(W));
    }
  });
}

GrayImage fillGaps(GrayImage out, const common::Bytes& validList) {
  const int64_t W = out.Width, H = out.Height;
  if (W <= 0 || H <= 0 || out.Data.size() != static_cast<size_t>(W * H)) return out;
  const auto nValid = static_cast<int64_t>(validList.size());
  std::vector<uint8_t> hasData(static_cast<size_t>(H), 0);
  common::ParallelRows(H, [&](int64_t r0, int64_t r1) {
    for (int64_t y = r0; y < r1; ++y) {
      const int64_t base = y * W;
      hasData[static_cast<size_t>(y)] = FillRow(out.Data.data() + base, validList.data() + std::min(base, nValid),
                                                std::clamp<int64_t>(nValid - base, 0, W), W);
    }
  });
  CopyEmptyRows(out, hasData);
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
    // Each worker fills the gaps of its rows and turns their validity into the no-data mask
    // while the rows are fresh.
    const int64_t W = capture.Width, H = capture.Height;
    std::vector<uint8_t> hasData(static_cast<size_t>(H), 0);
    Realigned re = detail::RealignInput(capture, {}, out.FullFit, [&](int64_t y, uint8_t* pix, uint8_t* valid) {
      hasData[static_cast<size_t>(y)] = FillRow(pix, valid, W, W);
      MaskRow(valid, y, W, H);
    });
    CopyEmptyRows(re.Image, hasData);
    out.Image = std::move(re.Image);
    out.NoData = std::move(re.Valid);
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
