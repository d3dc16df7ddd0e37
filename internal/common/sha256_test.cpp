#include "common/sha256.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <vector>

namespace quev::common {
namespace {

TEST(Sha256, KnownDigests) {
  struct Case { std::string in; const char* want; } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.in), c.want);
  auto d = Sha256("abc");
  EXPECT_EQ(d[0], 0xba);
  EXPECT_EQ(d[31], 0xad);
  const uint8_t raw[] = {'a', 'b', 'c'};
  EXPECT_EQ(Sha256Hex(raw, 3), Sha256Hex("abc"));
}

// Both the instruction path and libsodium, over every tail length around the block boundaries.
TEST(Sha256, InstructionPathMatchesLibsodium) {
  if (!detail::Sha256NiAvailable()) GTEST_SKIP() << "no SHA instructions";
  std::vector<uint8_t> buf(5000);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 131 + (i >> 5));
  for (size_t n = 0; n < buf.size(); n += (n < 300 ? 1 : 97)) {
    Sha256Digest want{};
    crypto_hash_sha256(want.data(), buf.data(), n);
    ASSERT_EQ(detail::Sha256Ni(buf.data(), n), want) << n;
  }
}

// Pieces that split the input at and around block boundaries give the one-shot digest, on both
// paths; a finished stream starts afresh.
TEST(Sha256, StreamMatchesOneShot) {
  std::vector<uint8_t> buf(3000);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 89 + (i >> 3));
  const std::vector<size_t> pieces[] = {{0}, {1}, {55}, {56}, {63}, {64}, {65}, {1, 63, 64}, {7, 0, 120, 1, 500},
                                        {64, 64, 64}, {3000}, {1000, 1999, 1}};
  for (bool ni : {false, true}) {
    if (ni && !detail::Sha256NiAvailable()) continue;
    Sha256Stream s(ni);
    for (const auto& p : pieces) {
      size_t off = 0;
      for (size_t n : p) {
        s.Update(buf.data() + off, n);
        off += n;
      }
      ASSERT_EQ(s.Finish(), Sha256(buf.data(), off)) << "instructions " << ni << ", " << off << " bytes";
    }
    s.Update("abc");
    EXPECT_EQ(HexLower(s.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
}

}  // namespace
}  // namespace quev::common
