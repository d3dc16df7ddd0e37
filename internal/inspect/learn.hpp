// Learning grey limits from a good image, and probing one rectangle of an inspected image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/error.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"
#include "inspect/report.hpp"

namespace quev::inspect {

// A copy of params in which every enabled material with pixels gets Low = floor(mean - k s)
// and High = ceil(mean + k s), clamped to 0..255.
common::Result<Params> Learn(const ImageView& img, const RegionsView& reg, const Params& params, double k);

struct ProbeStats {
  int64_t Pixels = 0;
  double Mean = 0;
  uint8_t Min = 0, Max = 0;
  int64_t Bright = 0;
  int64_t Dark = 0;  // dark and not bright

  bool operator==(const ProbeStats&) const = default;
};

struct ProbeReport {
  inspect::Rect Rect;
  std::array<ProbeStats, kMaterials> PerMaterial{};
  std::vector<Defect> Defects;  // those of the given report whose box overlaps the rectangle
  int64_t Ignored = 0;          // excluded pixels inside the rectangle

  bool operator==(const ProbeReport&) const = default;
};

// Statistics of the rectangle (x, y, w, h), clipped to the image; an empty clip is no fault.
common::Result<ProbeReport> ProbeRect(const ImageView& img, int64_t x, int64_t y, int64_t w, int64_t h,
                                      const RegionsView& reg, const Params& params, const Report& report);

}  // namespace quev::inspect
