// Public key parsing, key identifiers, signing and signature checks (Ed25519 through libsodium).
#include "updater/keys.hpp"

#include <sodium.h>

#include <optional>

#include "common/sha256.hpp"
#include "common/utf8.hpp"

namespace quev::updater {
namespace {

static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_SECRETKEYBYTES == 64 && crypto_sign_BYTES == 64);

void InitSodium() {
  static const bool ok = sodium_init() >= 0;
  (void)ok;
}

// The whole text decoded in one base64 variant, or nothing.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text, int variant) {
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr, variant) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace

common::Result<std::vector<PublicKey>> ParseKeys(const std::vector<std::string>& texts) {
  std::vector<PublicKey> keys;
  for (const auto& raw : texts) {
    std::string_view text = common::Trim(raw);
    if (text.empty()) continue;
    auto bytes = DecodeBase64(text, sodium_base64_VARIANT_ORIGINAL);
    if (!bytes) {
      std::string_view bare = text;
      while (!bare.empty() && bare.back() == '=') bare.remove_suffix(1);
      bytes = DecodeBase64(bare, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    }
    if (!bytes) return common::Fail(common::Error("updater: bad public key: invalid base64 text"));
    if (bytes->size() != PublicKey{}.size()) {
      return common::Fail(common::Errorf("updater: public key is {} bytes, want {}", bytes->size(), PublicKey{}.size()));
    }
    PublicKey k;
    std::copy(bytes->begin(), bytes->end(), k.begin());
    keys.push_back(k);
  }
  return keys;
}

std::string KeyID(const PublicKey& key) { return common::HexLower(common::Sha256(key.data(), key.size())).substr(0, 16); }

common::Status Sign(Manifest& m, std::span<const uint8_t> private_key) {
  if (private_key.size() != crypto_sign_SECRETKEYBYTES) {
    return common::Fail(common::Errorf("updater: private key is {} bytes, want {}", private_key.size(),
                                       crypto_sign_SECRETKEYBYTES));
  }
  InitSodium();
  PublicKey pub;
  std::copy(private_key.begin() + 32, private_key.end(), pub.begin());
  m.KeyID = KeyID(pub);
  const std::string text = m.SignedBytes();
  uint8_t sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const uint8_t*>(text.data()), text.size(), private_key.data());
  char b64[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, sig, sizeof sig, sodium_base64_VARIANT_ORIGINAL);
  m.Signature = b64;
  return {};
}

bool DecodeSignature(std::string_view text, std::array<uint8_t, 64>& out) {
  // Decoded into the fixed buffer: a longer text fails without allocating.
  size_t len = 0;
  return sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         len == out.size();
}

bool SignatureMatches(const Manifest& m, const std::array<uint8_t, 64>& signature, const PublicKey& key) {
  InitSodium();
  const std::string text = m.SignedBytes();
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                     key.data()) == 0;
}

}  // namespace quev::updater
