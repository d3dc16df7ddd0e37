// The golden board on disk: a folder holding golden.json and the metal picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "common/error.hpp"
#include "golden/board.hpp"

namespace quev::golden {

// Larger files are refused before they are read.
inline constexpr uint64_t kMaxDescriptionBytes = uint64_t{64} << 20;
inline constexpr uint64_t kMaxMetalFileBytes = uint64_t{1} << 30;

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
