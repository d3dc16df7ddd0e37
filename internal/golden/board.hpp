// The golden board record and the names and limits of its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "golden/mask.hpp"
#include "golden/user_mask.hpp"

namespace quev::golden {

inline constexpr char kDescriptionFile[] = "golden.json";
inline constexpr char kMetalFile[] = "golden-metal.png";
inline constexpr char kGoldenFormat[] = "quev-golden";
inline constexpr int64_t kGoldenVersion = 1;
// Mask sides are 1..kMaxSide, and a mask with a one-pixel border around it stays below
// kMaxMaskPixels, so the area filter's 32-bit pixel indices reach every pixel.
inline constexpr int64_t kMaxSide = 65535;
inline constexpr int64_t kMaxMaskPixels = int64_t{1} << 31;
constexpr bool MaskSizeFits(int64_t w, int64_t h) {
  return w >= 1 && w <= kMaxSide && h >= 1 && h <= kMaxSide && (w + 2) * (h + 2) < kMaxMaskPixels;
}
// Grey limits are 0..kMaxGrey; padding and inset 0..kMaxBoardPad.
inline constexpr int64_t kMaxGrey = 255;
inline constexpr int64_t kMaxBoardPad = 64;

// The teaching settings saved with a board.
struct Settings {
  int64_t Channel = 0;     // camera channel of the source picture (not checked)
  int64_t Low = 0;         // threshold range 0..255 ...
  int64_t High = 0;        // ... with High not below Low
  bool OutRange = false;   // the threshold keeps the pixels outside the range
  int64_t Padding = 0;     // 0..64, metal shrink for inspection
  int64_t SRInset = 0;     // 0..64, inset of the automatic solder-resist area
  bool operator==(const Settings&) const = default;
};

struct Board {
  std::string Model;
  golden::Settings Settings;
  std::optional<Mask> Metal;
  UserMask User;
};

}  // namespace quev::golden
