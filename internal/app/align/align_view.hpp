// The bench's pictures: the seven view kinds packed for the viewer, and the aligned-image check
// (the input resampled with the fit, grey differences and the remaining shift).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/align/bench_engine.hpp"
#include "core/gray.hpp"
#include "core/realign.hpp"
#include "core/similarity.hpp"
#include "core/warp.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::align {

using imageRef = std::shared_ptr<const core::GrayImage>;

// Grey of an aligned view that has nothing to show.
inline constexpr uint8_t kNoFitGrey = 48;

// Made whole on a worker and never changed; images are compared by identity.
struct alignedResult {
  imageRef input;
  imageRef reference;
  core::Similarity fit;
  core::Realigned re;
  double before = 0;  // not a number without valid pixels
  double after = 0;
  int64_t used = 0;
  int64_t pyramid = 0;
  core::ShiftCheck check;
};

using alignedRef = std::shared_ptr<const alignedResult>;

// At least 7 characters and starting with "aligned".
bool isAlignedKind(std::string_view kind);

// Opaque RGBA from the pool; an aligned kind without a result is flat grey of the template's size.
ui::RGBABuffer packAlignView(std::string_view kind, const core::GrayImage& tpl, const core::GrayImage& input,
                                   const alignedResult* aligned);

alignedRef makeAligned(benchEngine& e, const imageRef& reference, const imageRef& input,
                       const std::vector<core::Occlusion>& occlusions, int64_t pyramid, const core::Similarity& fit);

// None without a fit; previous itself when input, reference (by identity), fit and pyramid are
// the same; else a new check. The occlusions are not compared.
alignedRef alignedFor(benchEngine& e, const alignedRef& previous, const imageRef& reference, const imageRef& input,
                      const std::optional<core::Similarity>& fit, const std::vector<core::Occlusion>& occlusions,
                      int64_t pyramid);

}  // namespace quev::app::align
