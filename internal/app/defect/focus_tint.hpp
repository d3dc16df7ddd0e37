// The highlight of the focused inspection area over the test view, and its identity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/gray.hpp"
#include "golden/mask.hpp"
#include "golden/user_mask.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

class DefectPanel;

// Share of the highlight colour in a tinted pixel, percent.
inline constexpr int kTintPercent = 35;

// One tint of a grey view: the board's mask of the focused area (shared with the board's
// derived data, never copied), its colour and the target. On when it has a mask.
struct tintSpec {
  std::shared_ptr<const quev::golden::Mask> mask;
  std::array<uint8_t, 3> col{};
  quev::golden::Target target = quev::golden::Target::Metal;
  bool on() const { return mask != nullptr; }
};

// Metal (255, 0, 255), SR (0, 200, 0).
std::array<uint8_t, 3> focusColor(quev::golden::Target t);

// Grey RGBA with the masked pixels blended toward the colour; plain grey when the mask is
// missing, invalid or of another size. Empty for an empty image.
ui::RGBABuffer PackGrayTint(const core::GrayImage& img, const quev::golden::Mask* mask, int percent,
                                  std::array<uint8_t, 3> col);

// The test view under a tint: tinted when the tint is on, else plain grey.
ui::RGBABuffer pack(const tintSpec& spec, const core::GrayImage& img);

// Regions can be drawn now: inspection mode, a ready board and, in the teach profile, a usable
// alignment.
bool userMaskDrawable(const DefectPanel& p);

}  // namespace quev::app::defect
