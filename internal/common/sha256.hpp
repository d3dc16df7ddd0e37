// SHA-256 digests of byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quev::common {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
Sha256Digest Sha256(const uint8_t* data, size_t size);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);
std::string Sha256Hex(const uint8_t* data, size_t size);
std::string HexLower(const Sha256Digest& d);

namespace detail {
// The SHA-instruction path, callable only where it is available.
bool Sha256NiAvailable();
Sha256Digest Sha256Ni(const uint8_t* data, size_t size);
}  // namespace detail

}  // namespace quev::common
