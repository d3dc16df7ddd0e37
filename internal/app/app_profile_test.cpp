// Roles, visible pages, profile switches, the remembered profile and the live link.
#include <gtest/gtest.h>

#include "app/app_fixture_test.hpp"
#include "common/fsio.hpp"
#include "ui/fake_backend.hpp"

namespace quev::app {
namespace {

using testing::AppTest;
using testing::kAdminPassword;
using testing::SampleMachine;

TEST_F(AppTest, RolesSeeTheirPages) {
  App& a = MakeSample();
  EXPECT_EQ(Visible(), (std::vector<std::string>{"a", "both"}));
  a.SetRole(access::Role::Operator);
  EXPECT_EQ(Visible(), std::vector<std::string>{"both"});
  a.SetRole(access::Role::None);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(a.ActivePanel(), nullptr);
  EXPECT_EQ(a.allPanels.size(), 2u);  // hidden pages stay in the set
}

TEST_F(AppTest, PagesAreActiveOnlyWithAScene) {
  App& a = MakeSample();
  a.switchTab(1);  // no scene: the tab changes, nothing starts
  EXPECT_EQ(a.tab, 1);
  EXPECT_EQ(Page("both").calls.activate, 0);
  EXPECT_EQ(Page("a").calls.deactivate, 1);
  a.LoadModel(0);
  Poll();
  EXPECT_EQ(Page("both").calls.activate, 1);
  EXPECT_TRUE(a.ShowPage("a"));
  EXPECT_EQ(Page("both").calls.deactivate, 1);
  EXPECT_EQ(Page("a").calls.activate, 1);
  a.switchTab(0);  // already there
  a.switchTab(5);
  EXPECT_EQ(Page("a").calls.activate, 1);
  a.SetHint("x");
  a.SetRole(access::Role::Operator);
  EXPECT_EQ(Page("a").calls.deactivate, 2);
  EXPECT_EQ(Page("both").calls.activate, 2);
  EXPECT_EQ(a.hint, "");
  EXPECT_FALSE(a.ShowPage("a"));  // exists, but not for operators
  EXPECT_NE(a.panelByID("a"), nullptr);
  EXPECT_FALSE(a.PageVisible("a"));
}

TEST_F(AppTest, StudioLoginsNeedAnAdministrator) {
  App& a = MakeSample("studio");
  a.SetRole(access::Role::None);
  a.loginUser = "operator";
  a.loginPass = "typed";
  EXPECT_FALSE(a.TryLogin("operator", ""));
  EXPECT_EQ(a.loginErr, "login.failed");
  EXPECT_EQ(a.loginPass, "");
  EXPECT_EQ(a.loginUser, "operator");
  EXPECT_EQ(a.Role(), access::Role::None);

  a.loginPass = "typed";
  EXPECT_FALSE(a.TryLogin("admin", "wrong"));
  EXPECT_EQ(a.loginPass, "");

  a.Lock();
  EXPECT_TRUE(a.loginLocked && a.loginOpen);
  EXPECT_TRUE(a.TryLogin("admin", kAdminPassword));
  EXPECT_EQ(a.Role(), access::Role::Admin);
  EXPECT_FALSE(a.loginOpen || a.loginLocked);
  EXPECT_EQ(a.loginErr, "");
  EXPECT_EQ(a.loginUser, "");

  a.Logout();  // the studio locks again
  EXPECT_EQ(a.Role(), access::Role::None);
  EXPECT_TRUE(a.loginLocked && a.loginOpen);
}

TEST_F(AppTest, TeachLogoutFallsBackToOperator) {
  App& a = MakeSample();
  a.cfgDlg.needOpen = true;
  a.cfgDlg.errMsg = "x";
  a.Logout();
  EXPECT_EQ(a.Role(), access::Role::Operator);
  EXPECT_FALSE(a.cfgDlg.needOpen);
  EXPECT_EQ(a.cfgDlg.errMsg, "");
}

TEST_F(AppTest, OperatorsSwitchToStudioThroughALogin) {
  App& a = MakeSample();
  a.attachWindow(std::make_unique<ui::FakeBackend>());
  a.SetRole(access::Role::Operator);
  a.loginErr = "login.failed";
  EXPECT_FALSE(a.SwitchProfile("studio"));
  EXPECT_EQ(a.profile, "teach");
  EXPECT_TRUE(a.loginOpen);
  EXPECT_EQ(a.loginErr, "");
  EXPECT_EQ(a.pendingProfile, "studio");

  EXPECT_TRUE(a.TryLogin("admin", kAdminPassword));
  EXPECT_EQ(a.profile, "studio");
  EXPECT_EQ(a.pendingProfile, "");
  EXPECT_EQ(Visible(), std::vector<std::string>{"s"});
  EXPECT_EQ(a.be->Title(), "Color QUEV Camera Studio");
  EXPECT_EQ(Page("s").calls.activate, 1);  // also without a scene
}

TEST_F(AppTest, SwitchingKeepsEachProfilesPagesAndRestartsTheLink) {
  App& a = MakeSample();
  EXPECT_FALSE(a.SwitchProfile("TEACH"));
  EXPECT_FALSE(a.SwitchProfile("ask"));
  EXPECT_TRUE(a.SwitchProfile("teach"));
  EXPECT_EQ(Page("a").calls.deactivate, 0);
  EXPECT_EQ(a.live, nullptr);

  EXPECT_TRUE(a.SwitchProfile("studio"));
  EXPECT_EQ(a.live, nullptr);  // never started: not started by a switch
  EXPECT_TRUE(a.SwitchProfile("teach"));

  a.StartLive("127.0.0.1:5000");
  ASSERT_TRUE(a.live);
  EXPECT_TRUE(a.live->cli);
  EXPECT_FALSE(a.live->srv);
  Panel* teachPage = a.panelByID("a");
  EXPECT_TRUE(a.SwitchProfile("studio"));
  ASSERT_TRUE(a.live);
  EXPECT_EQ(a.live->addr, "127.0.0.1:5000");
  EXPECT_TRUE(a.live->srv || !a.live->listenErr.empty());  // the port may be another's
  EXPECT_FALSE(a.live->cli);
  EXPECT_TRUE(a.SwitchProfile("teach"));
  EXPECT_EQ(a.panelByID("a"), teachPage);  // the set is kept

  a.StartLive("127.0.0.1:6000");  // one link at a time
  EXPECT_EQ(a.live->addr, "127.0.0.1:5000");
  a.closeLive();
  EXPECT_EQ(a.live, nullptr);
  EXPECT_EQ(a.liveAddr, "127.0.0.1:5000");
  EXPECT_TRUE(a.linkOn);
  a.closeLive();
  a.StartLive("");
  EXPECT_EQ(a.live, nullptr);
}

TEST_F(AppTest, RemembersTheProfileOnlyWhenAsked) {
  common::TempDir dir("quev-app-remember");
  const std::string path = (dir.path() / "quev.toml").string();
  for (bool remember : {false, true}) {
    config::Config cfg = config::Default(SampleMachine());
    cfg.RememberLast = remember;
    ASSERT_TRUE(config::Save(cfg, path));
    App& a = Make(cfg, "teach", path);
    ASSERT_TRUE(a.SwitchProfile("studio"));
    auto text = common::ReadFile(path, 1 << 20);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("start_profile = 'studio'") != std::string::npos, remember) << *text;
    EXPECT_EQ(a.Cfg->StartProfile, remember ? "studio" : "");
  }
}

TEST_F(AppTest, TicksEveryPageOfTheProfile) {
  App& a = MakeSample();
  a.SetRole(access::Role::Operator);
  a.tickPanels();
  a.tickPanels();
  EXPECT_EQ(Page("a").calls.tick, 2);  // hidden for operators, ticked all the same
  EXPECT_EQ(Page("both").calls.tick, 2);
}

}  // namespace
}  // namespace quev::app
