// Writing grey images as uncompressed single-channel TIFF files.
#pragma once

#include <string>

#include "common/error.hpp"
#include "core/gray.hpp"

namespace quev::mkref {

// bits is 8 or 16; a 16-bit sample is v * 257, so its high byte is the 8-bit value.
common::Status WriteTiff(const std::string& path, const core::GrayImage& img, int bits = 8);

}  // namespace quev::mkref
