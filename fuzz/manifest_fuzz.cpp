// Feeds arbitrary bytes to the release manifest reader and verifies what it reads against a
// fixed key; a manifest that verifies must still verify after writing and reading it back, and
// must stop verifying once a signed field changes.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "updater/keys.hpp"
#include "updater/manifest.hpp"
#include "updater/verify.hpp"

namespace {

// The key the seed manifests are signed with: made from 32 bytes of 0x42.
const quev::updater::PublicKey& FuzzKey() {
  static const quev::updater::PublicKey key = [] {
    if (sodium_init() < 0) std::abort();
    unsigned char seed[32], sk[64];
    for (auto& b : seed) b = 0x42;
    quev::updater::PublicKey pk;
    crypto_sign_seed_keypair(pk.data(), sk, seed);
    return pk;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quev::updater;
  if (size > kMaxManifestBytes) return 0;
  auto m = DecodeManifest(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!m) return 0;
  const std::vector<PublicKey> keys = {FuzzKey()};
  const Target target{"quev-teach", "linux-x64", "stable"};
  if (!Verify(*m, target, keys)) return 0;
  auto text = quev::common::EncodeJson(*m, false);
  if (!text) __builtin_trap();
  auto back = DecodeManifest(*text);
  if (!back || back->SignedBytes() != m->SignedBytes() || !Verify(*back, target, keys)) __builtin_trap();
  back->Notes += "!";
  if (Verify(*back, target, keys)) __builtin_trap();
  return 0;
}
