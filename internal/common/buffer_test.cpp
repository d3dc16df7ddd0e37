// Tests of the no-fill buffer: every form that std::vector value-initialises still gives zeros.
#include "common/buffer.hpp"

#include <gtest/gtest.h>

#include "common/memory.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace quev::common {
namespace {

// Each case first leaves non-zero bytes in the spare capacity, where an unfilled element
// would pick them up.
TEST(Bytes, FormsWithoutAValueZeroFill) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> grow;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {"resize", [](Bytes& b) { b.resize(5); }, {7, 7, 0, 0, 0}},
      {"resize with a value", [](Bytes& b) { b.resize(4, 3); }, {7, 7, 3, 3}},
      {"emplace_back", [](Bytes& b) { b.emplace_back(); }, {7, 7, 0}},
      {"emplace", [](Bytes& b) { b.emplace(b.begin()); }, {0, 7, 7}},
      {"insert", [](Bytes& b) { b.insert(b.end(), 2, uint8_t{0}); }, {7, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes b(8, 7);
    b.resize(2);
    c.grow(b);
    EXPECT_EQ(b, c.want) << c.name;
  }
}

TEST(Bytes, SizedConstructionZeroFillsUnlessToldNot) {
  EXPECT_EQ(Bytes(3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(Bytes(2, 9), (std::vector<uint8_t>{9, 9}));
  Bytes unfilled(1000, kNoFill);
  EXPECT_EQ(unfilled.size(), 1000u);
  unfilled.resize(10, kNoFill);
  EXPECT_EQ(unfilled.size(), 10u);
}

TEST(Bytes, ConvertsToAndFromAPlainVector) {
  const std::vector<uint8_t> plain{1, 2, 3};
  Bytes b = plain;
  EXPECT_TRUE(b == plain);
  EXPECT_TRUE(plain == b);
  EXPECT_FALSE(b == std::vector<uint8_t>({1, 2}));
  const auto back = static_cast<std::vector<uint8_t>>(b);
  EXPECT_EQ(back, plain);
  b = std::vector<uint8_t>{4};
  EXPECT_EQ(b, Bytes{4});
  Bytes moved = std::move(b);
  EXPECT_EQ(moved, Bytes{4});
}

// Once image memory is kept, a freed image-sized block serves the next request of its size
// from any thread, and the zero-filling forms still give zeros in it.
TEST(Bytes, KeptBlocksAreReusedAndStillZeroFilled) {
  if (!detail::blockCache::kAllowed) GTEST_SKIP() << "the memory checker sees every free";
  KeepImageMemory();
  const size_t n = detail::kKeptBlockBytes + 3;
  const uint8_t* first = nullptr;
  {
    Bytes b(n, kNoFill);
    std::memset(b.data(), 9, n);
    first = b.data();
  }
  const uint8_t* again = nullptr;
  bool zero = false;
  std::thread([&] {
    Bytes b(n);
    again = b.data();
    zero = std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
  }).join();
  EXPECT_EQ(again, first);
  EXPECT_TRUE(zero);
}

}  // namespace
}  // namespace quev::common
