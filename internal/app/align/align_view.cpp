// Packing the bench's views and making the aligned-image check.
#include "app/align/align_view.hpp"

#include "ui/pack.hpp"

namespace quev::app::align {

bool isAlignedKind(std::string_view kind) { return kind.size() >= 7 && kind.starts_with("aligned"); }

ui::RGBABuffer packAlignView(std::string_view kind, const core::GrayImage& tpl, const core::GrayImage& input,
                                   const alignedResult* aligned) {
  if (isAlignedKind(kind)) {
    if (!aligned) return ui::PackFlat(static_cast<int>(tpl.Width), static_cast<int>(tpl.Height), kNoFitGrey);
    const core::GrayImage& img = aligned->re.Image;
    if (kind == "aligned") return ui::PackGray(img);
    if (kind == "alignedOverlay") return ui::PackOverlay(tpl, img);
    if (kind == "alignedDiff") return ui::PackAbsDiffMasked(tpl, img, aligned->re.Valid);
    return ui::PackGray(tpl);
  }
  if (kind == "diff") return ui::PackAbsDiff(tpl, input);
  if (kind == "input") return ui::PackGray(input);
  if (kind == "overlay") return ui::PackOverlay(tpl, input);
  return ui::PackGray(tpl);
}

alignedRef makeAligned(benchEngine& e, const imageRef& reference, const imageRef& input,
                       const std::vector<core::Occlusion>& occlusions, int64_t pyramid, const core::Similarity& fit) {
  std::vector<core::Rect> rects;
  rects.reserve(occlusions.size());
  for (const auto& o : occlusions) rects.push_back({o.X, o.Y, o.W, o.H});
  auto r = std::make_shared<alignedResult>();
  r->input = input;
  r->reference = reference;
  r->fit = fit;
  r->pyramid = pyramid;
  r->re = e.RealignInput(*input, rects, fit);
  const core::MeanDiff before = e.MeanAbsDiff(*reference, *input, &r->re.Valid);
  r->used = before.Count;
  r->before = before.Mean;
  r->after = e.MeanAbsDiff(*reference, r->re.Image, &r->re.Valid).Mean;
  r->check = e.CheckRealigned(*reference, r->re, pyramid);
  return r;
}

alignedRef alignedFor(benchEngine& e, const alignedRef& previous, const imageRef& reference, const imageRef& input,
                      const std::optional<core::Similarity>& fit, const std::vector<core::Occlusion>& occlusions,
                      int64_t pyramid) {
  if (!fit || !reference || !input) return nullptr;
  if (previous && previous->input == input && previous->reference == reference && previous->fit == *fit &&
      previous->pyramid == pyramid)
    return previous;
  return makeAligned(e, reference, input, occlusions, pyramid, *fit);
}

}  // namespace quev::app::align
