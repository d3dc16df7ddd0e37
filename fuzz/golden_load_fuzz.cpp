// Feeds a fuzzed golden.json, and a fuzzed or valid metal picture, to the board loader's checks.
// Input: the description, optionally followed by a NUL byte and the picture's bytes; without
// the NUL the picture is a valid 4 x 3 one (the board of the seed description).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

#include "common/png_codec.hpp"
#include "common/sha256.hpp"
#include "golden/board_decode.hpp"

// The fuzzing compiler cannot build the library's processor-specific digest code; libsodium's
// digest is the same function.
std::string quev::common::Sha256Hex(const uint8_t* data, size_t size) {
  uint8_t d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, data, size);
  static const char* const hex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

namespace {
const std::string& ValidPicture() {
  static const std::string png = [] {
    const uint8_t grey[12] = {255, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 255};
    std::string out;
    quev::common::detail::EncodePngGrayInto(grey, 4, 3, out);
    return out;
  }();
  return png;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t nul = in.find('\0');
  const std::string_view json = in.substr(0, nul);
  const std::string_view png = nul == std::string_view::npos ? std::string_view(ValidPicture()) : in.substr(nul + 1);
  quev::golden::detail::Description d;
  if (quev::golden::detail::DecodeDescription(json, d).Failed()) return 0;
  quev::golden::Board b;
  if (quev::golden::detail::DecodeBoard(d, png, b).Failed()) return 0;
  if (!b.Metal || !b.Metal->Valid() || b.Metal->W != d.Width || b.Metal->H != d.Height) __builtin_trap();
  if (b.User.Regions.size() > quev::golden::kMaxRegions) __builtin_trap();
  for (const auto& r : b.User.Regions)
    if (!r.Valid()) __builtin_trap();
  return 0;
}
