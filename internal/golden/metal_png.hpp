// Reading the metal picture of a golden board into mask pixels, with plain string errors
// (built by both the project and the fuzzing compiler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quev::golden::detail {

struct MetalPicture {
  int64_t Width = 0;
  int64_t Height = 0;
  // One byte per pixel, 1 set and 0 clear; empty when the size differs from the wanted one.
  std::vector<uint8_t> Set;
};

// Decodes a PNG whose size should be w x h (w * h below 2^31). An 8-bit (or lower) grey picture sets the pixels
// of grey 128 or more; any other kind the pixels whose red, as a 16-bit value premultiplied
// by alpha, exceeds 32767. When the header names another size, decoding stops there with
// Width and Height telling it. Returns the empty text on success, else the error message.
std::string DecodeMetalPng(std::string_view bytes, int64_t w, int64_t h, MetalPicture& out);

}  // namespace quev::golden::detail
