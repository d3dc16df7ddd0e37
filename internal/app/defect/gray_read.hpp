// Reading an image file that a user loads by hand into an 8-bit grey image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.hpp"
#include "core/gray.hpp"

namespace quev::app::defect {

// Image files above this size are refused before they are read.
inline constexpr uint64_t kMaxLoadBytes = uint64_t{1} << 30;

// What a read found: the image, or only its size when that is not the wanted one.
struct grayRead {
  std::shared_ptr<const core::GrayImage> img;  // none: the size differs
  int64_t width = 0, height = 0;
};

// PNG, JPEG, BMP or TIFF, told apart by the leading bytes. With wantWidth above 0 a picture of
// another size is refused by its header, before its pixels cost memory. Errors carry the file's
// base name in front: "x.png: ...", "x.bmp: empty image".
common::Result<grayRead> readGrayImage(const std::string& path, int64_t wantWidth = 0, int64_t wantHeight = 0);

}  // namespace quev::app::defect
