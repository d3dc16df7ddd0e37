// The login dialog in a headless frame: typing, refusals, Enter and Escape, the locked state.
#include <gtest/gtest.h>

#include <string>

#include "app/dialog_fixture_test.hpp"
#include "ui/buttons.hpp"

namespace quev::app {
namespace {

using testing::DialogTest;
using testing::kAdminPassword;

class LoginTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetLang("en");
  }
  std::function<void()> Body() {
    return [this] { app->drawLogin(); };
  }
  // The dialog's corner at u = 1: centred on the display.
  static constexpr float X = (kW - 400) / 2, Y = (kH - 210) / 2;
};

TEST_F(LoginTest, OpenedAgainItOffersTheLastUserWithTheHint) {
  App& a = MakeSample();
  a.SetRole(access::Role::Operator);
  a.OpenLogin();
  Frame(Body());
  ASSERT_TRUE(ModalOpen("login"));
  Click(X + 200, Y + 44 + 8, Body());  // the user field
  Type("admin", Body());
  Click(X + 200, Y + 72 + 8, Body());  // the password field
  Type("typed", Body());
  EXPECT_EQ(a.loginUser, "admin");
  EXPECT_EQ(a.loginPass, "typed");
  Press(GLFW_KEY_ESCAPE, Body());
  EXPECT_FALSE(ModalOpen("login"));

  a.OpenLogin();
  Frame(Body());
  ImDrawData* dd = Frame(Body());
  ASSERT_TRUE(ModalOpen("login"));
  EXPECT_EQ(a.loginUser, "admin");
  EXPECT_EQ(a.loginPass, "");
  EXPECT_GT(Glyphs(*dd, ui::themePalette.textDim), 20);  // the hint
  EXPECT_EQ(Glyphs(*dd, ui::themePalette.textErr), 0);
}

TEST_F(LoginTest, RefusedLoginsKeepTheUserAndEmptyThePassword) {
  const std::string huge(10000, 'a');
  const struct {
    const char* profile;
    std::string user, pass;
  } cases[] = {
      {"teach", "admin", "wrong"},
      {"studio", "operator", ""},  // the studio wants an administrator
      {"teach", huge, huge},
  };
  for (const auto& c : cases) {
    App& a = MakeSample(c.profile);
    a.SetRole(access::Role::None);
    a.OpenLogin();
    Frame(Body());
    a.loginUser = c.user;
    a.loginPass = c.pass;
    Press(GLFW_KEY_ENTER, Body());
    EXPECT_TRUE(ModalOpen("login")) << c.profile;
    EXPECT_EQ(a.loginErr, "login.failed");
    EXPECT_EQ(a.loginUser, c.user);
    EXPECT_EQ(a.loginPass, "");
    EXPECT_EQ(a.Role(), access::Role::None);
    EXPECT_GT(Glyphs(*Frame(Body()), ui::themePalette.textErr), 20) << c.profile;
    Press(GLFW_KEY_ESCAPE, Body());
  }
}

TEST_F(LoginTest, EnterLogsInWhereverTheFocusIsAndRepeats) {
  App& a = MakeSample();
  a.SetRole(access::Role::Operator);
  a.OpenLogin();
  Frame(Body());
  a.loginUser = "admin";
  Click(X + 200, Y + 72 + 8, Body());  // focus in the password field
  Type("wrong", Body());
  ctx.Key(GLFW_KEY_ENTER, true);
  Frame(Body());
  EXPECT_EQ(a.loginErr, "login.failed");
  // Still held: the key repeats and the corrected password gets through.
  a.loginPass = kAdminPassword;
  for (int i = 0; i < 30 && a.Role() != access::Role::Admin; ++i) Frame(Body());
  ctx.Key(GLFW_KEY_ENTER, false);
  Frame(Body());
  EXPECT_EQ(a.Role(), access::Role::Admin);
  EXPECT_FALSE(ModalOpen("login"));
  EXPECT_EQ(a.loginUser, "");
  EXPECT_EQ(a.loginErr, "");
}

TEST_F(LoginTest, OnlyAnUnlockedDialogCanBeDismissed) {
  enum Way { Escape, CloseBox, SecondButton };
  const struct {
    bool locked;
    Way way;
    bool closes, exits;
  } cases[] = {
      {false, Escape, true, false},       {false, CloseBox, true, false}, {false, SecondButton, true, false},
      {true, Escape, false, false},       {true, CloseBox, false, false}, {true, SecondButton, false, true},
  };
  for (const auto& c : cases) {
    App& a = MakeSample("studio");
    ui::FakeBackend& fake = Attach(a);
    if (c.locked) {
      a.Lock();
    } else {
      a.OpenLogin();
    }
    Frame(Body());
    a.loginPass = "typed";
    a.loginErr = "login.failed";
    switch (c.way) {
      case Escape: Press(GLFW_KEY_ESCAPE, Body()); break;
      case CloseBox: Click(X + 400 - 3 - 18 + 8, Y + 6 + 7, Body()); break;
      case SecondButton: Click(X + 400 - 16 - 10, Y + 180 + 8, Body()); break;
    }
    const std::string what = std::to_string(c.locked) + "/" + std::to_string(c.way);
    EXPECT_EQ(ModalOpen("login"), !c.closes) << what;
    EXPECT_EQ(fake.closeRequested, c.exits) << what;
    EXPECT_EQ(a.loginPass, c.closes ? "" : "typed") << what;
    EXPECT_EQ(a.loginErr, c.closes ? "" : "login.failed") << what;
  }
}

TEST_F(LoginTest, ScalesWithTheFontSize) {
  ui::uiFontSize = 26;
  App& a = MakeSample();
  a.OpenLogin();
  Frame(Body());  // a modal is placed and shown from its second frame
  Frame(Body());
  const ImRect r = WindowRect("login");
  EXPECT_EQ(r.GetWidth(), 800);
  EXPECT_EQ(r.GetHeight(), 420);
  // Both buttons are at least 150 px wide: a press 149.5 px left of the right end of each hits it.
  const float second = r.Max.x - 32, top = r.Min.y + 360 + 8;
  const float first = second - ui::ButtonWidth(T("login.cancel")) - ImGui::GetStyle().ItemSpacing.x;
  Click(first - 149.5f, top, Body());  // Login with no user: refused
  EXPECT_EQ(a.loginErr, "login.failed");
  Click(second - 149.5f, top, Body());  // Cancel
  EXPECT_FALSE(ModalOpen("login"));
}

}  // namespace
}  // namespace quev::app
