// Hand-loaded image files: the file read and the decoders' results as error values.
#include "app/defect/gray_read.hpp"

#include <filesystem>

#include "app/defect/gray_decode.hpp"
#include "common/fsio.hpp"

namespace quev::app::defect {

common::Result<grayRead> readGrayImage(const std::string& path, int64_t wantWidth, int64_t wantHeight) {
  const std::string name = std::filesystem::path(path).filename().string();
  auto bytes = common::ReadFile(path, kMaxLoadBytes);
  if (!bytes) return common::Fail(common::Wrapf(bytes.error(), "{}: {}", name, bytes.error()));
  core::GrayImage img;
  if (std::string err = decodeGray(*bytes, wantWidth, wantHeight, kMaxGrayPixels, img); !err.empty())
    return common::Fail(common::Errorf("{}: {}", name, err));
  if (img.Width <= 0 || img.Height <= 0) return common::Fail(common::Errorf("{}: empty image", name));
  grayRead out{nullptr, img.Width, img.Height};
  if (img.Data.size() == static_cast<size_t>(img.Width * img.Height))
    out.img = std::make_shared<const core::GrayImage>(std::move(img));
  return out;
}

}  // namespace quev::app::defect
