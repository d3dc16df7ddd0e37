#include "common/sha256_follow.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quev::common {
namespace {

// The buffer is filled piece by piece, each piece written just before it is reported, so a
// follower that hashed past a mark would see the filler's stale bytes and give another digest.
TEST(Sha256Follower, DigestOfAFillingBufferEqualsTheOneShot) {
  struct Case { const char* name; size_t size, step, piece; bool finish; } cases[] = {
      {"never reaches a step", 1000, 4096, 100, true},
      {"every byte reported", 3000, 1, 1, true},
      {"pieces across block edges", 10007, 64, 97, true},
      {"one report of everything", 5000, 16, 5000, true},
      {"empty", 0, 1, 1, true},
      {"dropped unfinished", 9000, 32, 500, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> want(c.size), buf(c.size, 0xAA);
    for (size_t i = 0; i < c.size; ++i) want[i] = static_cast<uint8_t>(i * 131 + (i >> 6));
    Sha256Follower f(c.step);
    for (size_t at = 0; at < c.size;) {
      const size_t to = std::min(c.size, at + c.piece);
      std::copy(want.begin() + at, want.begin() + to, buf.begin() + at);
      f.Ready(buf.data(), to);
      at = to;
    }
    if (c.finish) EXPECT_EQ(f.Finish(buf.data(), buf.size()), Sha256(want.data(), want.size())) << c.name;
  }
}

// Bytes after the last report are hashed by Finish from the buffer as it then is.
TEST(Sha256Follower, FinishHashesTheUnreportedTail) {
  std::vector<uint8_t> buf(4096, 7);
  Sha256Follower f(256);
  f.Ready(buf.data(), 1024);
  for (size_t i = 1024; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(f.Finish(buf.data(), buf.size()), Sha256(buf.data(), buf.size()));
}

}  // namespace
}  // namespace quev::common
