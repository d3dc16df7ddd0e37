// The manual steps' painted image, its file and the boxes that hold the painted point.
#include "app/selftest/manual_image.hpp"

#include <algorithm>

#include "common/fsio.hpp"
#include "common/png.hpp"

namespace quev::app::selftest {

void paintSquare(core::GrayImage& img, int64_t x, int64_t y) {
  const int64_t x0 = std::max<int64_t>(0, x - kSquareHalf), x1 = std::min(img.Width - 1, x + kSquareHalf);
  const int64_t y0 = std::max<int64_t>(0, y - kSquareHalf), y1 = std::min(img.Height - 1, y + kSquareHalf);
  for (int64_t yy = y0; yy <= y1; ++yy)
    for (int64_t xx = x0; xx <= x1; ++xx) img.Data[static_cast<size_t>(yy * img.Width + xx)] = 255;
}

common::Result<std::filesystem::path> writeManualImage(const std::filesystem::path& dir, const core::GrayImage& img) {
  if (auto st = common::MakeDirs(dir); !st) return common::Fail(st.error());
  auto png = common::EncodePngGray(img.Data.data(), img.Width, img.Height);
  if (!png) return common::Fail(png.error());
  const std::filesystem::path file = dir / kManualImageFile;
  if (auto st = common::WriteFileAtomic(file, *png); !st) return common::Fail(st.error());
  return file;
}

int64_t boxHits(const inspect::Report& r, int64_t x, int64_t y) {
  return std::count_if(r.Defects.begin(), r.Defects.end(), [x, y](const inspect::Defect& d) {
    return d.BBox.X <= x && x < d.BBox.X + d.BBox.W && d.BBox.Y <= y && y < d.BBox.Y + d.BBox.H;
  });
}

}  // namespace quev::app::selftest
