// Aligning a full-resolution capture to a working-size template and resampling it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/buffer.hpp"
#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/realign.hpp"
#include "core/roi.hpp"
#include "core/similarity.hpp"
#include "core/verdict.hpp"

namespace quev::core {

struct CaptureAlignment {
  AlignReport Report;                         // in working-size coordinates
  bool Usable = false;                        // a fit whose level is not "ng"
  Similarity FullFit;                         // the fit at full resolution; identity when not usable
  std::optional<GrayImage> Image;             // the capture in the template's frame, gaps filled
  std::optional<common::Bytes> NoData;        // 1 where not capture data or within the border
  int64_t Factor = 1;
  double ElapsedMs = 0;
};

// Pixels this close to the edge of an aligned capture count as no-data.
inline constexpr int64_t kNoDataBorder = 8;

// Reduces the capture by the working factor, aligns it to the template with the boxes (given in
// full-resolution pixels) scaled down, and when usable resamples the full capture through the
// fit. An alignment that fails is no error: the record says it is not usable.
common::Result<CaptureAlignment> AlignCapture(const GrayImage& tpl, const GrayImage& capture,
                                              const std::vector<AlignRoi>& rois, int64_t factor,
                                              const AlignConfig& cfg);

// The working-size similarity expressed for full-resolution pixels, where working pixel u
// covers f u .. f u + f - 1.
Similarity FitToFullRes(int64_t factor, const Similarity& fit);

// A copy of the resampled image in which every invalid pixel takes the nearest valid one in its
// row (ties go left), and rows without data copy the nearest row with data (ties go up).
GrayImage ReplicateNoData(const Realigned& r);
// The same, taking over the image's pixels; the validity list is left in place.
GrayImage ReplicateNoData(Realigned&& r);

}  // namespace quev::core
