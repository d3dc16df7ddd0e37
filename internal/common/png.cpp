// PNG files as 8-bit grey pixels, and 8-bit RGB pictures.
#include "common/png.hpp"

#include <algorithm>

#include "common/sha256_follow.hpp"

namespace quev::common {

Result<std::string> EncodePngGray(const uint8_t* pix, int64_t width, int64_t height) {
  std::string out;
  std::string err = detail::EncodePngGrayInto(pix, width, height, out);
  if (!err.empty()) return Fail(Error(std::move(err)));
  return out;
}

Result<std::string> EncodePngRGB(const uint8_t* pix, int64_t width, int64_t height) {
  std::string out;
  std::string err = detail::EncodePngRGBInto(pix, width, height, out);
  if (!err.empty()) return Fail(Error(std::move(err)));
  return out;
}

Result<GrayPixels> DecodePngGray(std::string_view bytes, int64_t max_pixels) {
  GrayPixels img;
  std::string err = detail::DecodePngGrayInto(bytes, max_pixels, img);
  if (!err.empty()) return Fail(Error(std::move(err)));
  return img;
}

Result<GrayPixels> DecodePngGrayOfSize(std::string_view bytes, int64_t width, int64_t height) {
  GrayPixels img;
  std::string err = detail::DecodePngGrayInto(bytes, kMaxPngPixels, img, std::max<int64_t>(width, 1),
                                              std::max<int64_t>(height, 1));
  if (!err.empty()) return Fail(Error(std::move(err)));
  return img;
}

namespace {

class FollowRows final : public detail::PngPixelCheck {
 public:
  explicit FollowRows(Sha256Follower& f) : f_(f) {}
  void Final(const uint8_t* pixels, size_t n) override { f_.Ready(pixels, n); }

 private:
  Sha256Follower& f_;
};

}  // namespace

Result<GrayPixels> DecodePngGrayOfSize(std::string_view bytes, int64_t width, int64_t height, Sha256Digest& digest) {
  GrayPixels img;
  // Declared after the pixels, so its thread has stopped before they are freed.
  Sha256Follower follower;
  FollowRows rows(follower);
  std::string err = detail::DecodePngGrayInto(bytes, kMaxPngPixels, img, std::max<int64_t>(width, 1),
                                              std::max<int64_t>(height, 1), &rows);
  if (!err.empty()) return Fail(Error(std::move(err)));
  digest = follower.Finish(img.Data.data(), img.Data.size());
  return img;
}

}  // namespace quev::common
