// The update dialog in a headless GUI context: its place, the buttons of each state and what
// they do, Escape, the warning and error lines, and the byte counts.
#include "app/update_dialog.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app/dialog_fixture_test.hpp"
#include "app/update_fixture_test.hpp"
#include "app/update_texts.hpp"
#include "ui/buttons.hpp"

namespace quev::app {
namespace {

using testing::Release;

class UpdateDialog : public testing::UpdateTestOn<testing::DialogTest> {
 protected:
  void Draw() {
    Frame([&] { app->drawUpdateDialog(); });
  }
  // Opens the dialog and draws until it is placed.
  void Open() {
    app->update.open = true;
    Draw();
    Draw();
  }
  // The buttons' rectangles as the layout puts them, left to right.
  std::vector<ImRect> Buttons() {
    const ImRect w = WindowRect("update");
    std::vector<ImRect> r;
    float right = w.Max.x - 16;
    const auto set = updateButtonsFor(app->update);
    for (auto it = set.rbegin(); it != set.rend(); ++it) {
      const float bw = std::max(ui::ButtonWidth(T(it->label)), 80.0f);
      r.insert(r.begin(), ImRect(right - bw, w.Max.y - 32, right, w.Max.y - 32 + ImGui::GetFrameHeight() + 2));
      right -= bw + 8;
    }
    return r;
  }
  void ClickButton(size_t i) {
    const ImRect b = Buttons().at(i);
    Click(b.GetCenter().x, b.GetCenter().y, [&] { app->drawUpdateDialog(); });
    Draw();
  }
  static std::vector<std::string> Ids(const std::vector<updateDialogButton>& set) {
    std::vector<std::string> ids;
    for (const auto& b : set) ids.emplace_back(std::string(b.id) + "=" + T(b.label));
    return ids;
  }
};

TEST_F(UpdateDialog, CentredAtItsSize) {
  Start();
  Open();
  ASSERT_TRUE(ModalOpen("update"));
  const ImRect w = WindowRect("update");
  EXPECT_FLOAT_EQ(w.GetWidth(), 470);
  EXPECT_FLOAT_EQ(w.GetHeight(), 260);
  EXPECT_FLOAT_EQ(w.Min.x, 800 - 235);
  EXPECT_FLOAT_EQ(w.Min.y, 500 - 130);
}

TEST_F(UpdateDialog, ButtonSetsAndTheirEffects) {
  enum class St { Idle, Offer, Checking, Downloading, Ready, Off, Installing };
  const struct {
    St state;
    std::vector<std::string> want;
    size_t click;
    bool wantOpen;  // after the click
  } cases[] = {
      {St::Idle, {"update-check=Check now", "update-close=OK"}, 0, true},
      {St::Idle, {"update-check=Check now", "update-close=OK"}, 1, false},
      {St::Offer, {"update-check=Check now", "update-ignore=Skip this version", "update-close=OK"}, 1, false},
      {St::Offer, {"update-check=Check now", "update-ignore=Skip this version", "update-close=OK"}, 2, false},
      {St::Checking, {"update-later=Keep downloading (background)"}, 0, false},
      {St::Downloading, {"update-later=Keep downloading (background)"}, 0, false},
      {St::Ready, {"update-install=Install and restart", "update-later=Later"}, 1, false},
      {St::Ready, {"update-install=Install and restart", "update-later=Later"}, 0, true},
      {St::Off, {"update-close=OK"}, 0, false},
      {St::Installing, {"update-wait=Starting the installer, this program will close..."}, 0, true},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(int(c.state)) + "/" + std::to_string(c.click);
    hand = {};
    client->checks = 0;
    App& a = Start();
    updateState& u = a.update;
    switch (c.state) {
      case St::Idle: break;
      case St::Offer: u.offer = Release(117, "0.1.17", 98'304, "", true); break;
      case St::Checking: u.checking = true; break;
      case St::Downloading:
        u.offer = Release(117, "0.1.17");
        u.downloading = true;
        break;
      case St::Ready:
      case St::Installing:
        u.ready = true;
        u.readyRelease = Release(117, "0.1.17");
        u.installerAt = (dir.path() / "p.zip").string();
        u.installing = c.state == St::Installing;
        break;
      case St::Off:
        u.client.reset();
        u.off = true;
        u.offWhy = "update.off.flag";
        break;
    }
    EXPECT_EQ(Ids(updateButtonsFor(u)), c.want) << label;
    Open();
    ASSERT_TRUE(ModalOpen("update")) << label;
    const std::string id(updateButtonsFor(u).at(c.click).id);
    ClickButton(c.click);
    EXPECT_EQ(ModalOpen("update"), c.wantOpen) << label;
    if (id == "update-check") { EXPECT_EQ(client->checks, 1) << label; }
    if (id == "update-ignore") { EXPECT_EQ(u.ignoredFor, 117) << label; }
    if (id == "update-install") {
      EXPECT_EQ(hand.calls.size(), 1u) << label;
      EXPECT_TRUE(u.installing) << label;
      EXPECT_EQ(Ids(updateButtonsFor(u)), std::vector<std::string>{"update-wait=" + T("update.installing")});
    }
    if (id == "update-wait") { EXPECT_TRUE(hand.calls.empty()) << label; }
    ASSERT_TRUE(app->Jobs.Poll().size() <= 1) << label;
    app.reset();
  }
}

TEST_F(UpdateDialog, EscapeClosesExceptWhileInstalling) {
  for (bool installing : {false, true}) {
    App& a = Start();
    a.update.installing = installing;
    Open();
    Press(GLFW_KEY_ESCAPE, [&] { a.drawUpdateDialog(); });
    Draw();
    EXPECT_EQ(ModalOpen("update"), installing) << installing;
    app.reset();
  }
}

TEST_F(UpdateDialog, WarningAndErrorLines) {
  const ui::ThemeColors& pal = ui::themePalette;
  const struct {
    bool mandatory;
    const char* dlErr;
    bool wantWarn, wantErr;
  } cases[] = {{false, "", false, false}, {true, "", true, false}, {false, "updater: HTTP 500", false, true}};
  for (const auto& c : cases) {
    App& a = Start();
    a.update.offer = Release(117, "0.1.17", 98'304, "", c.mandatory);
    a.update.dlErr = c.dlErr;
    Open();
    ImDrawData* dd = Frame([&] { a.drawUpdateDialog(); });
    EXPECT_EQ(Glyphs(*dd, pal.textWarn) > 0, c.wantWarn) << c.mandatory << c.dlErr;
    EXPECT_EQ(Glyphs(*dd, pal.textErr) > 0, c.wantErr) << c.mandatory << c.dlErr;
    app.reset();
  }
}

TEST_F(UpdateDialog, ProgressLine) {
  App& a = Start();
  a.update.downloading = true;
  a.update.dlDone = 49'152;
  a.update.dlTotal = 98'304;
  EXPECT_EQ(updateProgressLine(a.update), "48.0 KiB / 96.0 KiB (50%)");
  a.update.dlDone = 300;
  a.update.dlTotal = 0;
  EXPECT_EQ(updateProgressLine(a.update), "300 B / 1 B (100%)");
  SetLang("zh");
  a.update.dlTotal = 600;
  EXPECT_EQ(updateProgressLine(a.update), "300 B / 600 B（50%）");
}

TEST(UpdateBytes, HumanBytes) {
  const struct {
    int64_t n;
    const char* want;
  } cases[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1.0 KiB"},
               {98'304, "96.0 KiB"},
               {1'048'575, "1024.0 KiB"},
               {int64_t{1} << 20, "1.0 MiB"},
               {int64_t{1} << 60, "1.0 EiB"},
               {INT64_MAX, "8.0 EiB"}};
  for (const auto& c : cases) EXPECT_EQ(humanBytes(c.n), c.want) << c.n;
}

TEST(UpdateTexts, TwentySixKeysInThreeLanguages) {
  std::set<std::string_view> keys;
  for (const ui::TextRow& r : updateTexts) {
    keys.insert(r.Key);
    EXPECT_FALSE(r.Zh.empty() || r.En.empty() || r.Ko.empty()) << r.Key;
  }
  EXPECT_EQ(keys.size(), 26u);
  EXPECT_TRUE(keys.contains("menu.checkUpdate"));
  ResetTexts();
  MergeUpdateTexts();
  EXPECT_EQ(AllTexts().size(), 3 * 26u);
  initPackage();
}

}  // namespace
}  // namespace quev::app
