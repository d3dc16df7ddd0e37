// Mutated description and scenario files: every reader either fails with a "snap: " error or
// returns a value that validates and writes back to the same text. (The readers use the error
// type, which the fuzzing compiler cannot build, so this runs in the sanitizer suite instead.)
#include <gtest/gtest.h>

#include <random>

#include "common/gzip.hpp"
#include "snap/capture.hpp"
#include "snap/scenario_xml.hpp"
#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

std::string Mutate(std::string s, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits && !s.empty(); ++i) {
    const size_t at = rng() % s.size();
    switch (rng() % 6) {
      case 0: s[at] = static_cast<char>(rng()); break;
      case 1: s.insert(at, 1, "<>\"&,.-+e9 \x1f\x8b{}[]:"[rng() % 18]); break;
      case 2: s.erase(at, 1 + rng() % 16); break;
      case 3: s.insert(at, s.substr(at, rng() % 64)); break;
      case 4: s.resize(at); break;
      default: s[at] ^= static_cast<char>(1u << (rng() % 8)); break;
    }
  }
  return s;
}

TEST(HostileInput, DescriptionReaderFailsCleanlyOrRoundTrips) {
  const std::string json = Marshal(testing::SampleMeta()).value();
  const std::string xml = MarshalScenario(testing::SampleScenario()).value();
  const std::string seeds[] = {json, common::Gzip(json).value(), xml, common::Gzip(xml).value()};
  std::mt19937 rng(20261227);
  int accepted = 0;
  for (const auto& seed : seeds) {
    for (int i = 0; i < 1500; ++i) {
      const std::string in = Mutate(seed, rng);
      auto m = Unmarshal(in);
      if (!m) {
        ASSERT_TRUE(m.error().Message().starts_with("snap: ")) << m.error().Message();
        continue;
      }
      ++accepted;
      ASSERT_TRUE(m->Validate());
      auto text = Marshal(*m);
      if (!text) continue;  // a real that is not finite, read from XML
      auto again = Unmarshal(*text);
      ASSERT_TRUE(again) << again.error().Message();
      EXPECT_EQ(Marshal(*again).value(), *text);
    }
  }
  EXPECT_GT(accepted, 0);
}

TEST(HostileInput, ScenarioReaderFailsCleanlyOrRoundTrips) {
  const std::string xml = MarshalScenario(testing::SampleScenario()).value();
  const std::string seeds[] = {xml, common::Gzip(detail::MarshalScenarioCompact(testing::SampleScenario()).value()).value()};
  std::mt19937 rng(4242);
  int accepted = 0;
  for (const auto& seed : seeds) {
    for (int i = 0; i < 2000; ++i) {
      auto s = UnmarshalScenario(Mutate(seed, rng));
      if (!s) {
        ASSERT_TRUE(s.error().Message().starts_with("snap: ")) << s.error().Message();
        continue;
      }
      ++accepted;
      auto text = MarshalScenario(*s);
      ASSERT_TRUE(text) << text.error().Message();
      auto again = UnmarshalScenario(*text);
      ASSERT_TRUE(again) << again.error().Message();
      EXPECT_EQ(MarshalScenario(*again).value(), *text);
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace quev::snap
