// The application's side-by-side entry: the peer's profile and the self-test refusal.
#include <gtest/gtest.h>

#include "app/app_fixture_test.hpp"
#include "app/selftest.hpp"
#include "ui/units.hpp"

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

TEST_F(AppTest, ThePeerTakesOverTheMachineTheLinkAndTheLookButNoPassword) {
  App& a = MakeSample("teach");
  a.peerGiven = {};
  a.peerGiven.ref = "/data/my ref";
  a.peerGiven.config = "/etc/q.toml";
  a.peerGiven.link = "127.0.0.1:9000";
  SetLang("ko");
  a.theme = "dark";
  const float font = ui::uiFontSize;
  ui::SetFontPx(20);
  EXPECT_EQ(a.peerForwarded(), (std::vector<std::string>{"-ref", "/data/my ref", "-config", "/etc/q.toml", "-lang",
                                                         "ko", "-theme", "dark", "-fontsize", "20", "-link",
                                                         "127.0.0.1:9000"}));
  // Options not given stay out; the peer resolves them as this program did.
  a.peerGiven = {};
  EXPECT_EQ(a.peerForwarded(),
            (std::vector<std::string>{"-lang", "ko", "-theme", "dark", "-fontsize", "20"}));
  ui::SetFontPx(font);
}

}  // namespace
}  // namespace quev::app
