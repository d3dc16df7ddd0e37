// The application's side-by-side entry: the peer's profile and the self-test refusal.
#include <gtest/gtest.h>

#include "app/app_fixture_test.hpp"
#include "app/selftest.hpp"

namespace quev::app {
namespace {

using testing::AppTest;

TEST_F(AppTest, SplitInSelfTestStartsNoPeer) {
  for (const char* own : {"studio", "teach"}) {
    App& a = MakeSample(own);
    EXPECT_EQ(a.peerProfile(), std::string(own) == "studio" ? "teach" : "studio");
    a.selftest = NewSelftest(a, ".", {});
    SetLang("en");
    a.SplitWithPeer();
    EXPECT_EQ(a.hint, "The self-test does not open a second window.") << own;
  }
}

}  // namespace
}  // namespace quev::app
