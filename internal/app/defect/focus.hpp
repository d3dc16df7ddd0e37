// The defect page's focus: which material the sub-tabs chose, the defects that match it and
// the tint that marks its inspection area on the test view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/defect/stroke_entry.hpp"
#include "core/gray.hpp"
#include "golden/mask.hpp"
#include "inspect/report.hpp"

namespace quev::app::defect {

// Share of the highlight colour in a tinted pixel, percent.
inline constexpr int kTintPercent = 35;

// The inspection material of the focus target: sr for SR, metal otherwise.
inspect::Material focusMaterial(const defectFocus& f);
bool match(const defectFocus& f, const inspect::Defect& d);
// Red, green, blue: magenta for metal, the golden board's SR green for SR.
std::array<uint8_t, 3> focusColor(quev::golden::Target t);
// "Metal" or "SR", in every language.
const char* focusName(quev::golden::Target t);

// One tint of a grey view; on while it has a mask. The mask belongs to the golden board's
// derived data, which is never changed once made, so workers read it without a copy.
struct tintSpec {
  std::shared_ptr<const quev::golden::Mask> mask;
  std::array<uint8_t, 3> col{};
  quev::golden::Target target = quev::golden::Target::Metal;

  bool on() const { return mask != nullptr; }
  // The test view: tinted when on, plain grey otherwise.
  std::vector<uint8_t> pack(const core::GrayImage& img) const;
};

// Grey to RGBA with the pixels under the mask blended towards col by percent (clamped to
// 0..100). A mask that is missing, invalid or of another size packs plain grey.
std::vector<uint8_t> PackGrayTint(const core::GrayImage& img, const quev::golden::Mask* mask, int percent,
                                  std::array<uint8_t, 3> col);

// The defects of one material: both polarities, bright, dark.
struct focusCounts {
  int64_t all = 0, bright = 0, dark = 0;
};
focusCounts countFocus(const inspect::Report* rep, inspect::Material m);

// Indices, ascending, of the report's defects that match the focus.
std::vector<int> matchingRows(const inspect::Report* rep, const defectFocus& f);

// The translated name of a polarity filter.
std::string focusPolName(int p);

}  // namespace quev::app::defect
