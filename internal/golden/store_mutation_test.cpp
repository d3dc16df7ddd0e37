// Load over damaged folders: mutated descriptions and pictures end in an error, never a crash.
#include <gtest/gtest.h>

#include "core/rng.hpp"
#include "golden/store.hpp"
#include "golden/store_fixture_test.hpp"

namespace quev::golden {
namespace {

using namespace testing;

// Byte flips, insertions of tokens that stress the reader, deletions and truncations.
std::string Mutate(std::string s, core::Rng& rng) {
  static const char* const tokens[] = {"65535", "-1", "1e400", "4294967296", "null", "[", "{", "]", "}", "\"",
                                       ",", "\\u0000", "9999999999999999999999", "[[0,0],[1]]", "0.5", "true"};
  const int edits = 1 + static_cast<int>(rng.NextInt(4));
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const size_t at = static_cast<size_t>(rng.NextInt(static_cast<int>(s.size())));
    switch (rng.NextInt(4)) {
      case 0:
        s[at] = static_cast<char>(rng.Next());
        break;
      case 1:
        s.insert(at, tokens[rng.NextInt(std::size(tokens))]);
        break;
      case 2:
        s.erase(at, 1 + static_cast<size_t>(rng.NextInt(8)));
        break;
      default:
        s.resize(at);
    }
  }
  return s;
}

TEST(StoreMutation, DamagedFoldersFailCleanly) {
  TempDir d;
  ASSERT_TRUE(Save(d.path(), SampleBoard()));
  const std::string json = ReadText(d.path() / kDescriptionFile), png = ReadText(d.path() / kMetalFile);
  core::Rng rng = core::NewRng(2024);
  int loaded = 0;
  for (int i = 0; i < 3000; ++i) {
    // Mostly the description; every third case the picture too.
    WriteText(d.path() / kDescriptionFile, Mutate(json, rng));
    WriteText(d.path() / kMetalFile, i % 3 == 0 ? Mutate(png, rng) : png);
    auto got = Load(d.path());
    if (got) {
      ++loaded;
      ASSERT_TRUE(got->Metal && got->Metal->Valid());
      ASSERT_LE(got->User.Regions.size(), kMaxRegions);
    } else {
      ASSERT_TRUE(got.error().Message().starts_with("golden: ")) << got.error().Message();
    }
  }
  // Some mutations are harmless (a changed model text); the loop must reach the checks.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace quev::golden
