// What an inspection reads: the grey image, the per-pixel materials and skip switches.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/buffer.hpp"
#include "common/error.hpp"

namespace quev::inspect {

// Pixel (x, y) is Pix[y * Width + x].
struct Image {
  int64_t Width = 0;
  int64_t Height = 0;
  common::Bytes Pix;
};

// Material holds one Material value per pixel; Skip, when not empty, one switch per pixel
// (non-zero: the pixel is left out of everything).
struct Regions {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Material;
  std::vector<uint8_t> Skip;
};

// Read-only views of the same inputs: an inspection reads through these, so a caller that
// holds its pixels and maps elsewhere hands them over without a copy. The owning records
// convert to them.
struct ImageView {
  int64_t Width = 0;
  int64_t Height = 0;
  std::span<const uint8_t> Pix;

  ImageView() = default;
  ImageView(int64_t w, int64_t h, std::span<const uint8_t> pix) : Width(w), Height(h), Pix(pix) {}
  ImageView(const Image& img) : Width(img.Width), Height(img.Height), Pix(img.Pix) {}  // NOLINT: implicit
};

struct RegionsView {
  int64_t Width = 0;
  int64_t Height = 0;
  std::span<const uint8_t> Material;
  std::span<const uint8_t> Skip;  // empty: nothing skipped

  RegionsView() = default;
  RegionsView(int64_t w, int64_t h, std::span<const uint8_t> material, std::span<const uint8_t> skip = {})
      : Width(w), Height(h), Material(material), Skip(skip) {}
  RegionsView(const Regions& r) : Width(r.Width), Height(r.Height), Material(r.Material), Skip(r.Skip) {}  // NOLINT
};

// An integer rectangle: top-left pixel and pixel counts.
struct Rect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

namespace detail {
// The first fault of the image and regions: sizes, lengths, then material values.
common::Status validateInputs(const ImageView& img, const RegionsView& reg);
}  // namespace detail

}  // namespace quev::inspect
