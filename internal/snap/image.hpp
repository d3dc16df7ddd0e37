// Channel images of a capture folder: grey PNG files with their sizes and pixel digests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "snap/meta.hpp"

namespace quev::snap {

// Channel images larger than this on disk are refused before they are read.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{1} << 30;

// One channel image: pixel (x, y) at Pix[y * Width + x].
struct Frame {
  int64_t Width = 0;
  int64_t Height = 0;
  common::Bytes Pix;

  static Frame FromGray(const core::GrayImage& g) { return Frame{g.Width, g.Height, g.Data}; }
  core::GrayImage Gray() const { return core::GrayImage(Width, Height, Pix); }
  bool operator==(const Frame&) const = default;
};

// SHA-256 of the pixel bytes alone, 64 lower-case hexadecimal digits.
std::string PixelHash(const Frame& f);

// An 8-bit grey PNG at the fastest deflate level, in memory; a frame whose pixels do not match
// its size is refused.
common::Result<std::string> EncodePNG(const Frame& f);
// The same, written atomically.
common::Status WritePNG(const std::filesystem::path& path, const Frame& f);
// A known channel ("red", "green", "blue") and kind ("test", "good"), else the error.
common::Status CheckImageKey(std::string_view channel, std::string_view kind);
// Any PNG, converted to grey where it is not 8-bit grey already.
common::Result<Frame> ReadPNG(const std::filesystem::path& path);

// Writes the channel's image of the kind into the folder and records its entry in m; on
// failure m is unchanged.
common::Status WriteImage(const std::filesystem::path& folder, Meta& m, std::string_view channel,
                          std::string_view kind, const Frame& f);
// Reads the image of the entry and checks its size and digest against the entry.
common::Result<Frame> ReadImage(const std::filesystem::path& folder, const Meta& m, std::string_view channel,
                                std::string_view kind);

}  // namespace quev::snap
