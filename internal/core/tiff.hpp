// Reading grey images from TIFF files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/tiff_decode.hpp"

namespace quev::core {

// 8-bit grey is copied; every other layout becomes grey by the weighted formula on 16-bit
// channel values premultiplied by alpha.
common::Result<GrayImage> ReadTiffGray(const std::filesystem::path& path);

// The same decoding from bytes in memory.
common::Result<GrayImage> DecodeTiffGray(std::string_view bytes);

}  // namespace quev::core
