// Feeds arbitrary bytes to the golden board's metal picture decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "golden/metal_png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quev::golden::detail::MetalPicture pic;
  // The first pass learns the picture's size; the second decodes at that size.
  if (!quev::golden::detail::DecodeMetalPng(bytes, 0, 0, pic).empty()) return 0;
  const int64_t w = pic.Width, h = pic.Height;
  if (w <= 0 || h <= 0 || w * h >= (int64_t{1} << 31)) return 0;
  if (quev::golden::detail::DecodeMetalPng(bytes, w, h, pic).empty() &&
      pic.Set.size() != static_cast<size_t>(w * h))
    __builtin_trap();
  return 0;
}
