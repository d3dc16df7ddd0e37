// Pinned Ed25519 public keys, their short identifiers and manifest signing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "updater/manifest.hpp"

namespace quev::updater {

using PublicKey = std::array<uint8_t, 32>;

// Decodes each non-blank text (standard base64, else URL-safe base64 without padding) into a
// 32-byte key; order and duplicates are kept.
common::Result<std::vector<PublicKey>> ParseKeys(const std::vector<std::string>& texts);

// The first 8 bytes of the key's SHA-256 as 16 lower-case hex digits.
std::string KeyID(const PublicKey& key);

// Sets m.KeyID and m.Signature from a 64-byte private key (seed followed by public key).
common::Status Sign(Manifest& m, std::span<const uint8_t> private_key);

// True when signature is the key's Ed25519 signature of m's signed text.
bool SignatureMatches(const Manifest& m, const std::array<uint8_t, 64>& signature, const PublicKey& key);

// Decodes standard base64 (with padding) of exactly 64 bytes.
bool DecodeSignature(std::string_view text, std::array<uint8_t, 64>& out);

}  // namespace quev::updater
