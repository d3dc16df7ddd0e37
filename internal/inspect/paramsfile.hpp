// The inspection parameter file "inspect.json": the settings of every camera channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "inspect/params.hpp"

namespace quev::inspect {

inline constexpr std::string_view kParamsFormat = "quev-inspect";
inline constexpr int64_t kParamsVersion = 1;
inline constexpr std::string_view kParamsFileName = "inspect.json";
// Three channels of settings take a few kilobytes; anything far larger is not ours.
inline constexpr uint64_t kMaxParamsFileBytes = uint64_t{4} << 20;

struct ChannelParams {
  bool Learned = false;
  inspect::Params Params;

  bool operator==(const ChannelParams&) const = default;
};

struct ParamsFile {
  std::string Format;
  int64_t Version = 0;
  std::string Producer;
  std::string Saved;
  std::string Model;
  int64_t Width = 0;
  int64_t Height = 0;
  double LearnK = 0;
  std::map<std::string, ChannelParams> Channels;  // "red", "green", "blue"

  common::Status Validate() const;

  bool operator==(const ParamsFile&) const = default;
};

// The JSON form of the settings: every key, materials by name in byte order.
common::Result<std::string> MarshalJSON(const Params& p);
// Replaces p with the decoded settings, starting from the defaults; p is unchanged on a fault.
common::Status UnmarshalJSON(std::string_view data, Params& p);

// path / "inspect.json" when path is an existing folder, else path.
std::filesystem::path ResolveParamsPath(const std::filesystem::path& path);

// Stamps format, version and the time, validates, and replaces the file atomically.
common::Status WriteParamsFile(const std::filesystem::path& path, const ParamsFile& file);
common::Result<ParamsFile> ReadParamsFile(const std::filesystem::path& path);

// Writer and reader pieces, for the JSON layer and tests.
void ToJson(common::JsonWriter& w, const Params& p);
void ToJson(common::JsonWriter& w, const ChannelParams& c);
void ToJson(common::JsonWriter& w, const ParamsFile& f);
common::Status FromJson(const common::JsonValue& v, Params& p);
common::Status FromJson(const common::JsonValue& v, ChannelParams& c);
common::Status FromJson(const common::JsonValue& v, ParamsFile& f);

namespace detail {
common::Status writeParamsFileAt(const std::filesystem::path& path, const ParamsFile& file,
                                 std::chrono::system_clock::time_point now);
}  // namespace detail

}  // namespace quev::inspect
