// Manifest verification: field checks in a fixed order, then the signature.
#include "updater/verify.hpp"

#include <re2/re2.h>

#include "common/format.hpp"
#include "common/timefmt.hpp"
#include "common/utf8.hpp"

namespace quev::updater {
namespace {

constexpr size_t kMaxVersionNameRunes = 64;

enum class Name { Identifier, Platform, File, Sha256 };

bool Matches(std::string_view s, Name which) {
  // Built once; RE2 objects are safe to share between threads.
  static const RE2 identifier("[a-z][a-z0-9-]{0,15}"), platform("[a-z][a-z0-9-]{0,23}"),
      file("[A-Za-z0-9][A-Za-z0-9._-]{0,127}"), sha256("[0-9a-f]{64}");
  const RE2* re[] = {&identifier, &platform, &file, &sha256};
  return RE2::FullMatch(re2::StringPiece(s.data(), s.size()), *re[static_cast<int>(which)]);
}

bool ValidVersionName(std::string_view s) {
  size_t runes = 0;
  while (!s.empty()) {
    auto [r, n] = common::DecodeRune(s);
    if (r <= 0x1f || (r >= 0x7f && r <= 0x9f)) return false;
    s.remove_prefix(n);
    if (++runes > kMaxVersionNameRunes) return false;
  }
  return runes > 0;
}

}  // namespace

bool ValidIdentifier(std::string_view s) { return Matches(s, Name::Identifier); }
bool ValidPlatform(std::string_view s) { return Matches(s, Name::Platform); }

common::Status Verify(const Manifest& m, const Target& t, const std::vector<PublicKey>& keys) {
  using common::Errorf;
  using common::Fail;
  using common::Quote;
  if (m.App != t.app || m.Platform != t.platform || m.Channel != t.channel) {
    return Fail(Errorf("updater: the manifest is for {}/{}/{}, not {}/{}/{}", m.App, m.Platform, m.Channel, t.app,
                       t.platform, t.channel));
  }
  if (m.VersionCode <= 0) return Fail(Errorf("updater: manifest versionCode {} is not positive", m.VersionCode));
  if (!ValidVersionName(m.VersionName)) return Fail(Errorf("updater: bad versionName {}", Quote(m.VersionName)));
  if (!Matches(m.File, Name::File) || m.File.find("..") != std::string::npos) {
    return Fail(Errorf("updater: bad file name {}", Quote(m.File)));
  }
  if (m.Size < 1 || m.Size > kMaxPackageBytes) return Fail(Errorf("updater: implausible package size {}", m.Size));
  if (!Matches(m.SHA256, Name::Sha256)) return Fail(Errorf("updater: bad sha256 {}", Quote(m.SHA256)));
  if (m.MinVersionCode < 0 || m.MinVersionCode > m.VersionCode) {
    return Fail(Errorf("updater: minVersionCode {} is outside 0..{}", m.MinVersionCode, m.VersionCode));
  }
  if (!common::ParseRfc3339(m.PublishedAt)) return Fail(Errorf("updater: bad publishedAt {}", Quote(m.PublishedAt)));
  std::array<uint8_t, 64> sig;
  if (!DecodeSignature(m.Signature, sig)) return Fail(Errorf("updater: bad signature for {}", m.VersionName));
  for (const auto& k : keys) {
    if (SignatureMatches(m, sig, k)) return {};
  }
  return Fail(Errorf("updater: the signature of {} matches no pinned key (keyId {})", m.VersionName, m.KeyID));
}

}  // namespace quev::updater
