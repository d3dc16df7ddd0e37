// Small builders for inspection tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/input.hpp"

namespace quev::inspect::testing {

inline Image Flat(int64_t w, int64_t h, uint8_t v) {
  return Image{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), v)};
}

inline Regions OneMaterial(int64_t w, int64_t h, uint8_t m) {
  return Regions{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), m), {}};
}

// A mask from rows of '#' (set) and '.' (clear).
inline std::vector<uint8_t> Pattern(const std::vector<std::string>& rows) {
  std::vector<uint8_t> out;
  for (const auto& r : rows)
    for (char c : r) out.push_back(c == '#');
  return out;
}

}  // namespace quev::inspect::testing
