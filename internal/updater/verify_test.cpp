#include "updater/verify.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "updater/test_service.hpp"

namespace quev::updater {
namespace {

std::string Times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One row per rule, in the order they are checked; "" means accepted. Rows that change a
// signed field sign again, so only the rule of the row can refuse it.
TEST(Verify, EachRuleInOrder) {
  testing::TestKey first, second;
  const std::vector<PublicKey> keys = {first.pub, second.pub};
  const Target target{"quev-teach", "linux-x64", "stable"};
  struct Case {
    const char* name;
    std::function<void(Manifest&)> change;
    bool resign;
    std::string want;
  } cases[] = {
      {"as signed", [](Manifest&) {}, false, ""},
      {"other channel", [](Manifest& m) { m.Channel = "beta"; }, true,
       "updater: the manifest is for quev-teach/linux-x64/beta, not quev-teach/linux-x64/stable"},
      {"other app", [](Manifest& m) { m.App = "quev-studio"; }, true,
       "updater: the manifest is for quev-studio/linux-x64/stable, not quev-teach/linux-x64/stable"},
      {"channel case", [](Manifest& m) { m.Channel = "Stable"; }, true,
       "updater: the manifest is for quev-teach/linux-x64/Stable, not quev-teach/linux-x64/stable"},
      {"versionCode 0", [](Manifest& m) { m.VersionCode = 0; }, true, "updater: manifest versionCode 0 is not positive"},
      {"versionCode -1", [](Manifest& m) { m.VersionCode = -1; }, true, "updater: manifest versionCode -1 is not positive"},
      {"empty versionName", [](Manifest& m) { m.VersionName = ""; }, true, "updater: bad versionName \"\""},
      {"65 characters", [](Manifest& m) { m.VersionName = std::string(65, 'v'); }, true,
       "updater: bad versionName \"" + std::string(65, 'v') + "\""},
      {"tab", [](Manifest& m) { m.VersionName = "1.0\t"; }, true, "updater: bad versionName \"1.0\\t\""},
      {"C1 control", [](Manifest& m) { m.VersionName = "1.0\u0085"; }, true, "updater: bad versionName \"1.0\\u0085\""},
      {"DEL", [](Manifest& m) { m.VersionName = "1\x7f"; }, true, "updater: bad versionName \"1\\x7f\""},
      {"64 wide characters", [](Manifest& m) { m.VersionName = Times("版", 64); }, true, ""},
      {"65 wide characters", [](Manifest& m) { m.VersionName = Times("版", 65); }, true,
       "updater: bad versionName \"" + Times("版", 65) + "\""},
      {"two dots", [](Manifest& m) { m.File = "a..b.zip"; }, true, "updater: bad file name \"a..b.zip\""},
      {"folder", [](Manifest& m) { m.File = "d/x.zip"; }, true, "updater: bad file name \"d/x.zip\""},
      {"leading dot", [](Manifest& m) { m.File = ".zip"; }, true, "updater: bad file name \".zip\""},
      {"backslash", [](Manifest& m) { m.File = "d\\x.zip"; }, true, "updater: bad file name \"d\\\\x.zip\""},
      {"129 characters", [](Manifest& m) { m.File = std::string(129, 'f'); }, true,
       "updater: bad file name \"" + std::string(129, 'f') + "\""},
      {"128 characters", [](Manifest& m) { m.File = std::string(128, 'f'); }, true, ""},
      {"size 0", [](Manifest& m) { m.Size = 0; }, true, "updater: implausible package size 0"},
      {"size -5", [](Manifest& m) { m.Size = -5; }, true, "updater: implausible package size -5"},
      {"size 16 GiB + 1", [](Manifest& m) { m.Size = 17179869185; }, true,
       "updater: implausible package size 17179869185"},
      {"size 16 GiB", [](Manifest& m) { m.Size = 17179869184; }, true, ""},
      {"upper-case digest", [](Manifest& m) { m.SHA256 = std::string(64, 'A'); }, true,
       "updater: bad sha256 \"" + std::string(64, 'A') + "\""},
      {"short digest", [](Manifest& m) { m.SHA256 = std::string(63, 'a'); }, true,
       "updater: bad sha256 \"" + std::string(63, 'a') + "\""},
      {"minVersionCode above", [](Manifest& m) { m.MinVersionCode = 43; }, true,
       "updater: minVersionCode 43 is outside 0..42"},
      {"minVersionCode negative", [](Manifest& m) { m.MinVersionCode = -1; }, true,
       "updater: minVersionCode -1 is outside 0..42"},
      {"minVersionCode equal", [](Manifest& m) { m.MinVersionCode = 42; }, true, ""},
      {"publishedAt with a blank", [](Manifest& m) { m.PublishedAt = "2026-12-27 08:30:00"; }, true,
       "updater: bad publishedAt \"2026-12-27 08:30:00\""},
      {"publishedAt without zone", [](Manifest& m) { m.PublishedAt = "2026-12-27T08:30:00"; }, true,
       "updater: bad publishedAt \"2026-12-27T08:30:00\""},
      {"publishedAt with offset", [](Manifest& m) { m.PublishedAt = "2026-12-27T16:30:00+08:00"; }, true, ""},
      {"signature not base64", [](Manifest& m) { m.Signature = "abc"; }, false, "updater: bad signature for 0.1.17"},
      {"signature unpadded", [](Manifest& m) { m.Signature.resize(86); }, false, "updater: bad signature for 0.1.17"},
      {"signature of 63 bytes", [](Manifest& m) { m.Signature = std::string(84, 'A'); }, false,
       "updater: bad signature for 0.1.17"},
      {"notes changed", [](Manifest& m) { m.Notes += "!"; }, false,
       "updater: the signature of 0.1.17 matches no pinned key (keyId <as sent>)"},
      {"keyId changed", [](Manifest& m) { m.KeyID = "0123456789abcdef"; }, false, ""},
      {"second pinned key", [&](Manifest& m) { ASSERT_TRUE(Sign(m, second.secret)); }, false, ""},
      {"unpinned key", [](Manifest& m) {
         testing::TestKey other;
         ASSERT_TRUE(Sign(m, other.secret));
         m.KeyID = "<as sent>";
       },
       false, "updater: the signature of 0.1.17 matches no pinned key (keyId <as sent>)"},
  };
  for (const auto& c : cases) {
    Manifest m = testing::SampleManifest(first);
    if (c.name == std::string_view("notes changed")) m.KeyID = "<as sent>";
    c.change(m);
    if (c.resign) {
      ASSERT_TRUE(Sign(m, first.secret));
    }
    auto st = Verify(m, target, keys);
    if (c.want.empty()) {
      EXPECT_TRUE(st.has_value()) << c.name << ": " << st.error().Message();
    } else {
      ASSERT_FALSE(st.has_value()) << c.name;
      EXPECT_EQ(st.error().Message(), c.want) << c.name;
    }
  }
}

}  // namespace
}  // namespace quev::updater
