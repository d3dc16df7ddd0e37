// The signed release manifest: its fields, JSON form and the exact text its signature covers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"

namespace quev::updater {

// A manifest body is read up to this many bytes; anything beyond is not read.
inline constexpr size_t kMaxManifestBytes = size_t{1} << 20;
// Packages above this size are refused as implausible.
inline constexpr int64_t kMaxPackageBytes = int64_t{16} << 30;

struct Manifest {
  std::string App;
  std::string Platform;
  std::string Channel;
  int64_t VersionCode = 0;
  std::string VersionName;
  std::string File;
  int64_t Size = 0;
  std::string SHA256;
  int64_t MinVersionCode = 0;
  std::string Notes;
  std::string PublishedAt;
  std::string KeyID;
  std::string Signature;

  // The twelve lines the signature covers; keyId and signature are not among them.
  std::string SignedBytes() const;
};

// A release newer than the installed one.
struct Update : Manifest {
  bool Mandatory = false;  // the installed release is below MinVersionCode
};

void ToJson(common::JsonWriter& w, const Manifest& m);
common::Status FromJson(const common::JsonValue& v, Manifest& m);

// Decodes a manifest body; errors read "json: ...".
common::Result<Manifest> DecodeManifest(std::string_view body);

}  // namespace quev::updater
