// Feeds arbitrary bytes to the PNG-to-grey decoder, with and without a pixel check of the caller's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/png_codec.hpp"

namespace {

// Reported rows must grow and lie inside the output; they are read to show they are there.
class Rows final : public quev::common::detail::PngPixelCheck {
 public:
  void Final(const uint8_t* pixels, size_t n) override {
    if (n <= last) __builtin_trap();
    for (size_t i = last; i < n; ++i) sum += pixels[i];
    last = n;
  }
  size_t last = 0;
  uint64_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  quev::common::GrayPixels img;
  std::string err = quev::common::detail::DecodePngGrayInto(in, int64_t{1} << 26, img);
  if (err.empty() && img.Data.size() != static_cast<size_t>(img.Width * img.Height)) __builtin_trap();
  Rows rows;
  quev::common::GrayPixels checked;
  std::string err2 = quev::common::detail::DecodePngGrayInto(in, int64_t{1} << 26, checked, 0, 0, &rows);
  if (err2.empty() && (rows.last > checked.Data.size() || checked.Data.size() != static_cast<size_t>(checked.Width * checked.Height)))
    __builtin_trap();
  // Skipping the Adler-32 may only turn a failure into the same pixels, never change them.
  if (err.empty() && (!err2.empty() || checked.Data != img.Data)) __builtin_trap();
  return 0;
}
