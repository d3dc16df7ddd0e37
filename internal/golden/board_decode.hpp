// Reading a golden board from the bytes of its two files, with plain string errors (built by
// both the project and the fuzzing compiler).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golden/board.hpp"

namespace quev::golden::detail {

struct RawRegion {
  std::string Target, Kind;
  std::optional<std::array<double, 2>> P0, P1;
  std::vector<std::array<double, 2>> Points;
};

// The description after its size, settings and picture-name checks.
struct Description {
  std::string Model;
  golden::Settings Settings;
  int64_t Width = 0, Height = 0;
  std::string Metal, Sha256;
  std::vector<RawRegion> UserMask;
};

// A failed step: the message ("golden: ...") and, when a reader failed, that reader's own
// message, which the message ends with.
struct Failure {
  std::string Message;
  std::string Cause;
  bool Failed() const { return !Message.empty(); }
};

// Parses golden.json and checks format, version, size, settings and picture name.
Failure DecodeDescription(std::string_view json, Description& out);

// Decodes the picture at the described size, checks it against the digest and reads the
// regions.
Failure DecodeBoard(const Description& d, std::string_view png, Board& out);

// The texts Save shares with the checks: empty when the size or settings are fine.
std::string CheckSize(int64_t w, int64_t h);
std::string CheckSettings(const Settings& s);

}  // namespace quev::golden::detail
