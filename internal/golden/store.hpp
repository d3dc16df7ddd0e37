// The golden board on disk: a folder holding golden.json and the metal picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/error.hpp"
#include "golden/mask.hpp"
#include "golden/user_mask.hpp"

namespace quev::golden {

inline constexpr char kDescriptionFile[] = "golden.json";
inline constexpr char kMetalFile[] = "golden-metal.png";
inline constexpr char kGoldenFormat[] = "quev-golden";
inline constexpr int64_t kGoldenVersion = 1;
// Mask sides are 1..kMaxSide, and masks stay below kMaxMaskPixels.
inline constexpr int64_t kMaxSide = 65535;
inline constexpr int64_t kMaxMaskPixels = int64_t{1} << 31;
// Larger files are refused before they are read.
inline constexpr uint64_t kMaxDescriptionBytes = uint64_t{64} << 20;
inline constexpr uint64_t kMaxMetalFileBytes = uint64_t{1} << 30;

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

// Writes the board's two files into dir, creating it when needed. The board must load again:
// its mask, regions, size and settings are checked before anything is written. When writing
// fails the folder still holds, and loads, what it held before.
common::Status Save(const std::filesystem::path& dir, const Board* board);
inline common::Status Save(const std::filesystem::path& dir, const Board& board) { return Save(dir, &board); }

// Reads and checks the board stored in dir.
common::Result<Board> Load(const std::filesystem::path& dir);

namespace detail {
// Save with the time of saving and the rename call given (tests make renames fail).
using RenameFn = int (*)(const char* from, const char* to);
common::Status SaveWith(const std::filesystem::path& dir, const Board* board, std::chrono::system_clock::time_point now,
                        RenameFn rename);
}  // namespace detail

}  // namespace quev::golden
