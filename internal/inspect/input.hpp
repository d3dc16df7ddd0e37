// What an inspection reads: the grey image, the per-pixel materials and skip switches.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error.hpp"

namespace quev::inspect {

// Pixel (x, y) is Pix[y * Width + x].
struct Image {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Pix;
};

// Material holds one Material value per pixel; Skip, when not empty, one switch per pixel
// (non-zero: the pixel is left out of everything).
struct Regions {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Material;
  std::vector<uint8_t> Skip;
};

// An integer rectangle: top-left pixel and pixel counts.
struct Rect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

namespace detail {
// The first fault of the image and regions: sizes, lengths, then material values.
common::Status validateInputs(const Image& img, const Regions& reg);
}  // namespace detail

}  // namespace quev::inspect
