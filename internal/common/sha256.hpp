// SHA-256 digests of byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium/crypto_hash_sha256.h>

namespace quev::common {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
Sha256Digest Sha256(const uint8_t* data, size_t size);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);
std::string Sha256Hex(const uint8_t* data, size_t size);
std::string HexLower(const Sha256Digest& d);

// A digest of bytes handed over piece by piece, such as a file streamed through a buffer.
class Sha256Stream {
 public:
  Sha256Stream();
  // For tests: choose the SHA-instruction path (only where available) or libsodium.
  explicit Sha256Stream(bool instructions);

  void Update(const uint8_t* data, size_t size);
  void Update(std::string_view data) { Update(reinterpret_cast<const uint8_t*>(data.data()), data.size()); }
  // The digest of everything handed over; the stream starts afresh afterwards.
  Sha256Digest Finish();

 private:
  void Reset();

  bool ni_;
  uint32_t state_[8];
  uint8_t block_[64];
  size_t buffered_ = 0;
  uint64_t total_ = 0;
  crypto_hash_sha256_state sodium_;
};

namespace detail {
// The SHA-instruction path, callable only where it is available.
bool Sha256NiAvailable();
Sha256Digest Sha256Ni(const uint8_t* data, size_t size);
}  // namespace detail

}  // namespace quev::common
