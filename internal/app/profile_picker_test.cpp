// The tool bar's profile switch and the start-up picker in a headless frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialog_fixture_test.hpp"
#include "app/selftest.hpp"
#include "common/fsio.hpp"
#include "ui/buttons.hpp"

namespace quev::app {
namespace {

using testing::DialogTest;
using testing::SampleMachine;


class ProfileTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetLang("en");
  }
  // The switch in a tool-bar window at the display's corner, with the dialogs after it.
  std::function<void()> Body() {
    return [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kW, 60));
      ImGui::Begin("toolbar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      app->drawProfileSwitch();
      ImGui::End();
      app->drawProfilePicker();
      app->drawLogin();
    };
  }
  // A configuration file that remembers the studio.
  App& WithFile(bool remember, const std::string& path) {
    config::Config cfg = config::Default(SampleMachine());
    cfg.RememberLast = remember;
    cfg.StartProfile = "studio";
    EXPECT_TRUE(config::Save(cfg, path));
    return Make(cfg, "teach", path);
  }
  // Buttons of the tool bar from its content start: teach, studio, side by side.
  ImVec2 SwitchButton(int i) const {
    const ImGuiStyle& st = ImGui::GetStyle();
    float x = st.WindowPadding.x;
    const char* keys[] = {"profile.teach", "profile.studio", "profile.split"};
    for (int k = 0; k < i; ++k) x += ui::ButtonWidth(T(keys[k])) + st.ItemSpacing.x;
    return ImVec2(x + 6, st.WindowPadding.y + 6);
  }
  // The picker's buttons: teach, studio; and the remember box.
  ImVec2 PickButton(bool studio) const {
    const float b = std::max({112.0f, ui::ButtonWidth(T("profile.teach")), ui::ButtonWidth(T("profile.studio"))});
    const float right = (kW + 430) / 2 - 16 - (studio ? 0 : b + 8);
    return ImVec2(right - 6, (kH + 210) / 2 - 34 + 6);
  }
  static ImVec2 RememberBox() { return ImVec2((kW - 430) / 2 + 16 + 6, (kH + 210) / 2 - 34 + 4 + 6); }

  std::string In(const std::string& name) const { return (dir.path() / name).string(); }

  common::TempDir dir{"quev-pick"};
};

TEST_F(ProfileTest, TheSwitchShowsTheProfileAndOperatorsLogInForTheStudio) {
  App& a = MakeSample();
  a.SetRole(access::Role::Operator);
  auto down = [&](int i) {
    const ImVec2 at = SwitchButton(i);
    Frame(Body());
    // The tool bar alone: an open modal dims everything behind it.
    ui::PixelGrid g{int(kW), 60, std::vector<ImU32>(size_t(kW) * 60)};
    ui::Rasterize(g, *ImGui::FindWindowByName("toolbar")->DrawList);
    return g.At(int(at.x) - 3, int(at.y) - 3) == ui::themePalette.light;  // a down tool button's fill
  };
  Frame(Body());
  EXPECT_TRUE(down(0));
  EXPECT_FALSE(down(1));
  Click(SwitchButton(1).x, SwitchButton(1).y, Body());
  EXPECT_EQ(a.profile, "teach");
  EXPECT_EQ(a.pendingProfile, "studio");
  EXPECT_TRUE(ModalOpen("login"));
  EXPECT_TRUE(down(0));
  EXPECT_FALSE(down(1));
}

TEST_F(ProfileTest, TheSideBySideButtonStartsThePeer) {
  App& a = MakeSample();
  a.selftest = NewSelftest(a, ".", {});  // the peer's refusal in a self-test is its trace
  Frame(Body());
  Click(SwitchButton(2).x, SwitchButton(2).y, Body());
  EXPECT_EQ(a.hint, "The self-test does not open a second window.");
}

TEST_F(ProfileTest, PickingTheCurrentProfileRemembersIt) {
  const std::string path = In("quev.toml");
  App& a = WithFile(true, path);
  a.pickProfile = true;
  Frame(Body());
  Frame(Body());
  ASSERT_TRUE(ModalOpen("profile-pick"));
  Click(PickButton(false).x, PickButton(false).y, Body());
  EXPECT_FALSE(ModalOpen("profile-pick"));
  EXPECT_EQ(a.profile, "teach");
  EXPECT_EQ(a.sets.count("studio"), 0u);  // no switch happened
  auto text = common::ReadFile(path, 1 << 16);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("start_profile = 'teach'"), std::string::npos) << *text;
}

TEST_F(ProfileTest, PickingTheOtherProfileSwitchesAndEscapeKeepsIt) {
  const struct {
    access::Role role;
    bool escape;
    const char* profile;
    bool login;
  } cases[] = {
      {access::Role::Admin, false, "studio", false},
      {access::Role::Operator, false, "teach", true},  // the studio asks for a login first
      {access::Role::Admin, true, "teach", false},
  };
  for (const auto& c : cases) {
    App& a = MakeSample();
    a.SetRole(c.role);
    a.pickProfile = true;
    Frame(Body());
    Frame(Body());
    if (c.escape) {
      Press(GLFW_KEY_ESCAPE, Body());
    } else {
      Click(PickButton(true).x, PickButton(true).y, Body());
    }
    EXPECT_FALSE(ModalOpen("profile-pick"));
    EXPECT_EQ(a.profile, c.profile);
    EXPECT_EQ(ModalOpen("login"), c.login);
  }
}

TEST_F(ProfileTest, TheRememberBoxSavesAtOnceAndIgnoresAFailedSave) {
  std::filesystem::create_directories(dir.path() / "ok");
  ASSERT_TRUE(common::WriteFileAtomic(In("file"), "x"));
  for (const std::string& path : {In("ok/quev.toml"), In("file/quev.toml")}) {
    App& a = Make(config::Default(SampleMachine()), "teach", path);
    a.pickProfile = true;
    Frame(Body());
    Frame(Body());
    Click(RememberBox().x, RememberBox().y, Body());
    EXPECT_TRUE(a.Cfg->RememberLast) << path;
    EXPECT_TRUE(ModalOpen("profile-pick"));
    auto text = common::ReadFile(path, 1 << 16);
    EXPECT_EQ(text.has_value(), path == In("ok/quev.toml"));
    if (text) {
      EXPECT_NE(text->find("remember_last = true"), std::string::npos) << *text;
    }
  }
}

}  // namespace
}  // namespace quev::app
