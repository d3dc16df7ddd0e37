#include "updater/keys.hpp"

#include <gtest/gtest.h>

#include "updater/test_service.hpp"

namespace quev::updater {
namespace {

TEST(Keys, StandardAndUrlSafeFormsGiveTheSameKey) {
  testing::TestKey key;
  std::string url = key.text;
  for (char& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
  std::string bare = url;
  while (bare.back() == '=') bare.pop_back();
  // A key whose text differs between the forms makes the check meaningful.
  PublicKey special{};
  special.fill(0xfb);
  struct Case {
    std::vector<std::string> texts;
    std::vector<PublicKey> want;
  } cases[] = {
      {{key.text}, {key.pub}},
      {{" \t" + url + "\n"}, {key.pub}},
      {{bare}, {key.pub}},
      {{"+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s="}, {special}},
      {{"-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s"}, {special}},
      {{"", key.text, "  ", bare, key.text}, {key.pub, key.pub, key.pub}},
      {{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", key.text}, {PublicKey{}, key.pub}},
      {{" ", "\n"}, {}},
  };
  for (const auto& c : cases) {
    auto keys = ParseKeys(c.texts);
    ASSERT_TRUE(keys.has_value()) << c.texts.front() << ": " << keys.error().Message();
    EXPECT_EQ(*keys, c.want) << c.texts.front();
  }
}

TEST(Keys, BadTextsAreRefused) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {std::string(42, 'A'), "updater: public key is 31 bytes, want 32"},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", "updater: public key is 34 bytes, want 32"},
      {"!!!", "updater: bad public key: invalid base64 text"},
      {"AAAA AAAA", "updater: bad public key: invalid base64 text"},
  };
  testing::TestKey key;
  for (const auto& c : cases) {
    auto keys = ParseKeys({key.text, c.text});
    ASSERT_FALSE(keys.has_value()) << c.text;
    EXPECT_EQ(keys.error().Message(), c.want);
  }
}

TEST(Keys, KeyIdIsTheDigestPrefix) {
  EXPECT_EQ(KeyID(PublicKey{}), "66687aadf862bd77");
  PublicKey k{};
  k[31] = 1;
  EXPECT_EQ(KeyID(k), common::Sha256Hex(k.data(), k.size()).substr(0, 16));
}

}  // namespace
}  // namespace quev::updater
