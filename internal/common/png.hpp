// PNG files as 8-bit grey pixels, and 8-bit RGB pictures written for screen captures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/png_codec.hpp"
#include "common/sha256.hpp"

namespace quev::common {

// 8-bit grey PNG with fast deflate; pix holds width * height bytes.
Result<std::string> EncodePngGray(const uint8_t* pix, int64_t width, int64_t height);

// 8-bit RGB PNG (colour type 2, no alpha) at the default compression; pix holds width * height * 3
// bytes, red, green, blue, top row first.
Result<std::string> EncodePngRGB(const uint8_t* pix, int64_t width, int64_t height);

// Any PNG to 8-bit grey: colour, palette and 16-bit images by the weighted rule on 16-bit
// channel values premultiplied by alpha, a 16-bit grey sample by its high byte, grey below
// 8 bits scaled up. Images above max_pixels are refused before their pixels are allocated.
Result<GrayPixels> DecodePngGray(std::string_view bytes, int64_t max_pixels = kMaxPngPixels);
// The same for a picture that should be width x height: one of another size comes back with its
// size and no pixels, so a small file claiming a huge size costs no memory.
Result<GrayPixels> DecodePngGrayOfSize(std::string_view bytes, int64_t width, int64_t height);
// The same with the SHA-256 digest of the pixels, for a caller that checks them against a digest
// of its own: rows are hashed on a second thread as they decode, and the stream's Adler-32 is
// left to that check. A picture of another size gets the digest of no bytes.
Result<GrayPixels> DecodePngGrayOfSize(std::string_view bytes, int64_t width, int64_t height, Sha256Digest& digest);

}  // namespace quev::common
