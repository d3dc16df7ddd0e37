// The machine configuration records and their constants.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quev::config {

inline constexpr std::string_view kFileName = "quev.toml";
inline constexpr std::string_view kEnvVar = "QUEV_CONFIG";
inline constexpr std::string_view kReferenceName = "REFERENCE";
inline constexpr std::string_view kReferenceAddress = "localhost";

// One configured machine; host paths are kept exactly as the file holds them.
struct Machine {
  std::string Name;
  std::string Address;
  std::string FM1;
  std::string FM2;
  std::string BM;
  bool operator==(const Machine&) const = default;
};

struct Config {
  std::string Active;
  std::string Theme;
  std::string Lang;
  std::vector<Machine> Machines;
  std::string StartProfile;
  bool RememberLast = false;
  bool SplitStart = false;
  // Folder of the file this record came from; never written.
  std::string BaseDir;
  bool operator==(const Config&) const = default;
};

}  // namespace quev::config
