#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/fsio.hpp"
#include "updater/keys.hpp"
#include "updater/test_service.hpp"

namespace quev::updater {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* name) {
  auto text = common::ReadFile(fs::path(QUEV_SOURCE_DIR) / "internal/updater/testdata" / name, 1 << 16);
  EXPECT_TRUE(text.has_value()) << name;
  return text.value_or("");
}

// The manifest whose signed text is checked in, with values JSON would escape.
Manifest FixtureManifest() {
  Manifest m = testing::SampleManifest(testing::TestKey());
  m.VersionName = "0.1.17 \"rc\" \\ 预览";
  m.SHA256 = common::Sha256Hex("quev");
  m.Notes.clear();
  m.Signature.clear();
  m.MinVersionCode = 41;
  m.PublishedAt = "2026-12-27T16:30:00+08:00";
  m.KeyID = "not signed";
  return m;
}

TEST(Manifest, SignedTextIsTheFixtureAndAnOutsideSignatureVerifies) {
  Manifest m = FixtureManifest();
  EXPECT_EQ(m.SignedBytes(), Fixture("signed-text.txt"));
  // Signed with openssl pkeyutl -sign -rawin over the fixture: plain Ed25519 over these bytes.
  auto keys = ParseKeys({Fixture("signed-text.pub")});
  ASSERT_TRUE(keys.has_value());
  std::array<uint8_t, 64> sig;
  ASSERT_TRUE(DecodeSignature(Fixture("signed-text.sig"), sig));
  EXPECT_TRUE(SignatureMatches(m, sig, keys->at(0)));
  m.Notes = "x";
  EXPECT_FALSE(SignatureMatches(m, sig, keys->at(0)));
}

TEST(Manifest, SignSetsKeyIdAndAStandardBase64Signature) {
  testing::TestKey key;
  Manifest m = FixtureManifest();
  ASSERT_TRUE(Sign(m, key.secret).has_value());
  EXPECT_EQ(m.KeyID, KeyID(key.pub));
  EXPECT_EQ(m.Signature.size(), 88u);
  EXPECT_EQ(m.Signature.substr(86), "==");
  std::array<uint8_t, 64> sig;
  ASSERT_TRUE(DecodeSignature(m.Signature, sig));
  EXPECT_TRUE(SignatureMatches(m, sig, key.pub));
  auto st = Sign(m, std::span<const uint8_t>(key.secret.data(), 32));
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().Message(), "updater: private key is 32 bytes, want 64");
}

TEST(Manifest, JsonWritesEveryKeyInOrderAndReadsIgnoringCase) {
  Manifest m = FixtureManifest();
  m.Notes = "line\n<b>";
  auto text = common::EncodeJson(m, false);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            R"({"app":"quev-teach","platform":"linux-x64","channel":"stable","versionCode":42,)"
            R"("versionName":"0.1.17 \"rc\" \\ 预览","file":"quev-teach-42.zip","size":3000,)"
            R"("sha256":"334880f241d666b323c63147f0399221751f9f14950b7beeb34f9757be60662f","minVersionCode":41,)"
            R"("notes":"line\n\u003cb\u003e","publishedAt":"2026-12-27T16:30:00+08:00","keyId":"not signed",)"
            R"("signature":""})");
  auto back = DecodeManifest(*text);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_EQ(back->SignedBytes(), m.SignedBytes());
  EXPECT_EQ(back->Notes, m.Notes);
  EXPECT_EQ(back->KeyID, m.KeyID);

  auto upper = DecodeManifest(R"({"APP":"a","VERSIONCODE":7,"Sha256":"s","KEYID":"k","extra":[1]})");
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(upper->App, "a");
  EXPECT_EQ(upper->VersionCode, 7);
  EXPECT_EQ(upper->SHA256, "s");
  EXPECT_EQ(upper->KeyID, "k");
  EXPECT_EQ(upper->Platform, "");
}

TEST(Manifest, WrongTypesAreErrors) {
  const char* bodies[] = {
      R"({"versionCode":"42"})", R"({"size":1.5})", R"({"size":1e3})", R"({"app":7})",
      R"({"versionCode":9223372036854775808})", R"([1])", R"("text")", R"({"notes":{}})", "{", "",
  };
  for (const char* b : bodies) {
    auto m = DecodeManifest(b);
    ASSERT_FALSE(m.has_value()) << b;
    EXPECT_TRUE(m.error().Message().starts_with("json: ")) << m.error().Message();
  }
}

}  // namespace
}  // namespace quev::updater
