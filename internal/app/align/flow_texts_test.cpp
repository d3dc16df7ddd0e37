// The alignment-box pages' texts: sixty keys, three languages, the same placeholders.
#include "app/align/flow_texts.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quev::app::align {
namespace {

TEST(FlowTexts, SixtyKeysInThreeLanguages) {
  std::set<std::string_view> keys;
  for (const auto& r : flowTexts()) {
    EXPECT_TRUE(keys.insert(r.Key).second) << "twice: " << r.Key;
    EXPECT_FALSE(r.Zh.empty() || r.En.empty() || r.Ko.empty()) << r.Key;
    const bool placeholder = r.En.find("{reason}") != std::string_view::npos;
    EXPECT_EQ(r.Zh.find("{reason}") != std::string_view::npos, placeholder) << r.Key;
    EXPECT_EQ(r.Ko.find("{reason}") != std::string_view::npos, placeholder) << r.Key;
  }
  EXPECT_EQ(keys.size(), 60u);
  for (const char* k : {"tab.roi", "tab.opAlign", "flow.state.failed", "opAlign.step.failed", "roi.param.minOverlap"})
    EXPECT_TRUE(keys.contains(k)) << k;
}

}  // namespace
}  // namespace quev::app::align
