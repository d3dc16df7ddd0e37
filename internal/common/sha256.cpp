// SHA-256 digests through libsodium.
#include "common/sha256.hpp"

#include <sodium.h>

namespace quev::common {

Sha256Digest Sha256(const uint8_t* data, size_t size) {
  static_assert(crypto_hash_sha256_BYTES == 32);
  Sha256Digest d{};
  crypto_hash_sha256(d.data(), data, size);
  return d;
}

Sha256Digest Sha256(std::string_view data) {
  return Sha256(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string HexLower(const Sha256Digest& d) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(64, '0');
  for (size_t i = 0; i < d.size(); ++i) {
    out[2 * i] = kHex[d[i] >> 4];
    out[2 * i + 1] = kHex[d[i] & 15];
  }
  return out;
}

std::string Sha256Hex(const uint8_t* data, size_t size) { return HexLower(Sha256(data, size)); }
std::string Sha256Hex(std::string_view data) { return HexLower(Sha256(data)); }

}  // namespace quev::common
