// The hand-loaded test image of the manual steps: a bright square painted on a render, the file
// it is written to, and the defect boxes that hold the painted point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "inspect/report.hpp"

namespace quev::app::selftest {

inline constexpr std::string_view kManualImageFile = "manual-image.png";
// Half the side of the painted square: 15 x 15 pixels around the point.
inline constexpr int64_t kSquareHalf = 7;

// Sets the square around (x, y) to 255, clipped to the image.
void paintSquare(core::GrayImage& img, int64_t x, int64_t y);
// Writes img as an 8-bit grey PNG named kManualImageFile into dir, which is made with its
// parents first; the file's path.
common::Result<std::filesystem::path> writeManualImage(const std::filesystem::path& dir, const core::GrayImage& img);
// The report's defects whose half-open box holds (x, y).
int64_t boxHits(const inspect::Report& r, int64_t x, int64_t y);

}  // namespace quev::app::selftest
