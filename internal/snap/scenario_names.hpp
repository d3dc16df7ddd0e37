// The names the scenario file gives to enumerations, and their reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/format.hpp"
#include "common/utf8.hpp"

namespace quev::snap::detail {

inline constexpr std::array<std::string_view, 2> kKindNames{"bright", "dark"};
inline constexpr std::array<std::string_view, 5> kShapeNames{"spot", "line", "rect", "ellipse", "polygon"};
inline constexpr std::array<std::string_view, 3> kAmplitudeNames{"absolute", "relative", "target"};
inline constexpr std::array<std::string_view, 2> kProfileNames{"linear", "gaussian"};
inline constexpr std::array<std::string_view, 2> kSceneModeNames{"material", "texture"};
inline constexpr std::array<std::string_view, 4> kMaterialNames{"base", "sr", "open", "metal"};
inline constexpr std::array<std::string_view, 4> kLightColorNames{"red", "green", "blue", "white"};

// The name of a code; one outside the table gives its decimal text or the first name.
template <size_t N>
std::string NameOr(const std::array<std::string_view, N>& names, int64_t code, bool decimal_fallback) {
  if (code >= 0 && static_cast<size_t>(code) < N) return std::string(names[static_cast<size_t>(code)]);
  return decimal_fallback ? std::to_string(code) : std::string(names[0]);
}

// A name in any letter case, the single digit of a code, or empty for code 0.
template <size_t N>
common::Result<int64_t> ParseName(const std::array<std::string_view, N>& names, std::string_view text,
                                  std::string_view what) {
  if (text.empty()) return 0;
  for (size_t i = 0; i < N; ++i) {
    if (common::EqualFold(text, names[i])) return static_cast<int64_t>(i);
  }
  if (text.size() == 1 && text[0] >= '0' && static_cast<size_t>(text[0] - '0') < N) return text[0] - '0';
  return common::Fail(common::Errorf("snap: unknown {} {}", what, common::Quote(text)));
}

// Material names, or any decimal integer 0..3 with a sign or leading zeros.
common::Result<int64_t> MaterialIndex(std::string_view text);

}  // namespace quev::snap::detail
