// The application's side-by-side entry: the peer's profile and the self-test refusal.
#include <gtest/gtest.h>

#include "app/app_fixture_test.hpp"

namespace quev::app {
namespace {

using testing::AppTest;

struct NoSteps : Selftest {
  void Step() override {}
  void AfterRender() override {}
};

TEST_F(AppTest, SplitInSelfTestStartsNoPeer) {
  for (const char* own : {"studio", "teach"}) {
    App& a = MakeSample(own);
    EXPECT_EQ(a.peerProfile(), std::string(own) == "studio" ? "teach" : "studio");
    a.selftest = std::make_unique<NoSteps>();
    SetLang("en");
    a.SplitWithPeer();
    EXPECT_EQ(a.hint, "The self-test does not open a second window.") << own;
  }
}

}  // namespace
}  // namespace quev::app
