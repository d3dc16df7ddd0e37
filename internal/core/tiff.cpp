// Reading grey images from TIFF files.
#include "core/tiff.hpp"

#include "common/fsio.hpp"
#include "core/tiff_decode.hpp"

namespace quev::core {
namespace {
// Files above this size are not reference images of this system.
constexpr uint64_t kMaxTiffFileBytes = uint64_t{4} << 30;
}  // namespace

common::Result<GrayImage> DecodeTiffGray(std::string_view bytes) {
  GrayImage img;
  std::string err = detail::DecodeTiff(bytes, img);
  if (!err.empty()) return common::Fail(common::Error(std::move(err)));
  return img;
}

common::Result<GrayImage> ReadTiffGray(const std::filesystem::path& path) {
  auto bytes = common::ReadFile(path, kMaxTiffFileBytes);
  if (!bytes) return common::Fail(bytes.error());
  return DecodeTiffGray(*bytes);
}

}  // namespace quev::core
