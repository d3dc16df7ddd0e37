#include "common/gzip.hpp"

#include <gtest/gtest.h>


namespace quev::common {
namespace {

std::string Sample(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7919) % 251));
  return s;
}

TEST(Gzip, RoundTripsAndReadsConcatenatedMembers) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{200000}}) {
    auto z = Gzip(Sample(n));
    ASSERT_TRUE(z);
    EXPECT_TRUE(IsGzip(*z));
    EXPECT_EQ(Gunzip(*z, n).value(), Sample(n)) << n;
  }
  auto a = Gzip("hello, ", 1).value();
  auto b = Gzip("world", 9).value();
  EXPECT_EQ(Gunzip(a + b + Gzip("").value(), 100).value(), "hello, world");
}

TEST(Gzip, BadStreamsFail) {
  const std::string good = Gzip(Sample(1000)).value();
  std::string bad_crc = good;
  bad_crc[bad_crc.size() - 6] ^= 1;
  std::string bad_data = good;
  bad_data[20] ^= 0x55;
  struct Case { std::string in; const char* want; } cases[] = {
      {"", "gzip: empty input"},
      {"not gzip at all", "gzip: invalid header"},
      {good.substr(0, good.size() - 3), "gzip: unexpected end of data"},
      {good.substr(0, 5), "gzip: unexpected end of data"},
      {good + "x", "gzip: unexpected end of data"},
      {good + "garbage!", "gzip: invalid header"},
      {bad_crc, "gzip: incorrect data check"},
  };
  for (const auto& c : cases) {
    auto r = Gunzip(c.in, 1 << 20);
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().Message(), c.want);
  }
  auto r = Gunzip(bad_data, 1 << 20);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("gzip: "));
}

TEST(Gzip, OutputLimitHoldsExactlyAndStopsBombs) {
  const std::string data = Sample(100000);
  const std::string z = Gzip(data).value();
  EXPECT_TRUE(Gunzip(z, data.size()));
  auto over = Gunzip(z, data.size() - 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().Message(), "gzip: decompressed data exceeds 99999 bytes");
  // 64 MiB of zeros in about 64 KiB: refused at the limit, without inflating it all.
  const std::string bomb = Gzip(std::string(size_t{64} << 20, '\0'), 1).value();
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  auto r = Gunzip(bomb + bomb, size_t{1} << 20);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "gzip: decompressed data exceeds 1048576 bytes");
}

TEST(Gzip, MagicNeedsBothBytes) {
  struct Case { std::string in; bool want; } cases[] = {
      {"\x1f\x8b", true}, {"\x1f", false}, {"", false}, {"\x8b\x1f", false}, {"{\"a\":1}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGzip(c.in), c.want) << c.in.size();
}

}  // namespace
}  // namespace quev::common
