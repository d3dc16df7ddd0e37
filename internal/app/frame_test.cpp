// The frame: layout quantities, the fixed windows in their places, menus per role, focus view,
// the tool bar's and status bar's texts and the centre message.
#include <GLFW/glfw3.h>

#include <chrono>
#include <regex>
#include <thread>

#include "app/app_fixture_test.hpp"
#include "app/frame_driver.hpp"
#include "app/frame_layout.hpp"
#include "app/menus.hpp"
#include "imgui_internal.h"
#include "model/model.hpp"
#include "common/utf8.hpp"
#include "ui/fonts.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/units.hpp"

namespace quev::app::testing {
namespace {

// A page with a sub-tab strip of n items.
class SubTabPage : public RecordingPanel, public SubTabPanel {
 public:
  SubTabPage(int n) : RecordingPanel("sub"), n_(n) {}
  void SelectSubTab(int) override {}
  std::string SubTabNote() override { return {}; }
  SubTabList SubTabs() override {
    SubTabList l;
    for (int i = 0; i < n_; ++i) l.items.push_back({std::string("s").append(std::to_string(i)), 0});
    return l;
  }

 private:
  int n_;
};

// The fonts of a headless context at the current UI font size.
void fontAtUiSize() {
  ImFontConfig c;
  c.SizePixels = ui::uiFontSize;
  ImGui::GetIO().Fonts->AddFontDefault(&c);
}

const ImGuiWindow* shown(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->Active ? w : nullptr;
}

class FrameTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ui::SetFontPx(13);
  }
  void TearDown() override {
    driver.reset();
    ui::SetFontPx(ui::kDefaultFontPx);
    AppTest::TearDown();
  }
  headlessFrames& Drive(App& a, float w = 1600, float h = 1000) {
    driver = std::make_unique<headlessFrames>(a, w, h, fontAtUiSize);
    return *driver;
  }
  // The sample application for an administrator with the classic caption, one frame drawn: its
  // menu bar window (null when missing) and the middle of the View title, the second.
  headlessFrames& DriveAdminWithCaption() {
    App& a = MakeSample();
    a.enableChrome();
    a.SetRole(access::Role::Admin);
    headlessFrames& d = Drive(a);
    d.Frame();
    bar = shown("##menubar");
    if (bar) {
      titleY = bar->Pos.y + bar->Size.y * 0.5f;
      viewX = bar->Pos.x + ImGui::CalcTextSize(T("menu.file").c_str()).x + ImGui::GetStyle().ItemSpacing.x * 2 + 4;
    }
    return d;
  }
  const ImGuiWindow* bar = nullptr;
  float titleY = 0, viewX = 0;
  std::unique_ptr<headlessFrames> driver;
};

TEST(FrameLayout, Quantities) {
  ui::SetFontPx(13);
  struct Case {
    const char* name;
    float cap;
    bool focus, sub;
    float T, tabsTop, B1, S, C0, C1, VL, VR;
  };
  const Case cases[] = {
      {"caption", 22, false, false, 41, 79, 104, 976, 108, 970, 352, 1208},
      {"sub-tabs", 22, false, true, 41, 79, 104, 976, 137, 970, 352, 1208},
      {"focus", 22, true, false, 41, 79, 104, 976, 108, 970, 8, 1592},
      {"native frame", 0, false, false, 19, 57, 82, 976, 86, 970, 352, 1208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const frameLayout l = computeLayout(0, 0, 1600, 1000, 19, c.cap, c.focus, c.sub);
    EXPECT_FLOAT_EQ(l.T, c.T);
    EXPECT_FLOAT_EQ(l.tabsTop, c.tabsTop);
    EXPECT_FLOAT_EQ(l.B1, c.B1);
    EXPECT_FLOAT_EQ(l.S, c.S);
    EXPECT_FLOAT_EQ(l.C0, c.C0);
    EXPECT_FLOAT_EQ(l.C1, c.C1);
    EXPECT_FLOAT_EQ(l.VL, c.VL);
    EXPECT_FLOAT_EQ(l.VR, c.VR);
    EXPECT_EQ(l.Lw == 0 && l.Rw == 0, c.focus);
  }
  ui::SetFontPx(28);
  const frameLayout narrow = computeLayout(0, 0, 960, 600, 28 + 2 * ui::sc(3), 0, false, false);
  EXPECT_GE(narrow.viewerW(), 0.4f * 960);
  EXPECT_NEAR(narrow.Lw / narrow.Rw, 340.0 / 380.0, 0.01) << "in proportion";
  EXPECT_FLOAT_EQ(narrow.Lc, ui::sc(200));
  ui::SetFontPx(ui::kDefaultFontPx);
}

TEST_F(FrameTest, FixedWindowsFollowTheLayout) {
  App& a = MakeSample();
  a.LoadModel(0);
  Poll();
  a.enableChrome();
  headlessFrames& d = Drive(a);
  d.Frame();
  ASSERT_FLOAT_EQ(ImGui::GetFrameHeight(), 19);
  struct Want {
    const char* name;
    ImVec2 pos, size;
  };
  const Want want[] = {
      {"##menubar", {0, 22}, {1600, 19}}, {"##toolbar", {0, 41}, {1600, 34}},  {"##tabs", {0, 79}, {1600, 31}},
      {"##left", {8, 108}, {340, 862}},   {"##right", {1212, 108}, {380, 862}}, {"##viewer", {352, 108}, {856, 862}},
      {"##status", {0, 976}, {1600, 24}},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    const ImGuiWindow* win = shown(w.name);
    ASSERT_NE(win, nullptr);
    EXPECT_FLOAT_EQ(win->Pos.x, w.pos.x);
    EXPECT_FLOAT_EQ(win->Pos.y, w.pos.y);
    EXPECT_FLOAT_EQ(win->Size.x, w.size.x);
    EXPECT_FLOAT_EQ(win->Size.y, w.size.y);
  }
  EXPECT_EQ(shown("##subtabs"), nullptr);

  // Focus view: the columns go and the viewer spans the width.
  a.toggleFocus();
  d.Frame();
  EXPECT_EQ(shown("##left"), nullptr);
  EXPECT_EQ(shown("##right"), nullptr);
  ASSERT_NE(shown("##viewer"), nullptr);
  EXPECT_FLOAT_EQ(shown("##viewer")->Pos.x, 8);
  EXPECT_FLOAT_EQ(shown("##viewer")->Size.x, 1584);
}

TEST_F(FrameTest, NativeFrameUsesTheMainMenuBar) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  d.Frame();
  EXPECT_EQ(shown("##menubar"), nullptr);
  EXPECT_NE(shown("##MainMenuBar"), nullptr);
  ASSERT_NE(shown("##toolbar"), nullptr);
  EXPECT_FLOAT_EQ(shown("##toolbar")->Pos.y, 19);
}

TEST_F(FrameTest, SubTabsOnlyWithItemsAndAScene) {
  for (int n : {0, 2}) {
    SCOPED_TRACE(n);
    initPackage();
    registerPanel(0, [n](App&) -> std::unique_ptr<Panel> { return std::make_unique<SubTabPage>(n); },
                  {Profile(kTeach)});
    App& a = MakeSample();
    headlessFrames& d = Drive(a);
    d.Frame();
    EXPECT_EQ(shown("##subtabs"), nullptr) << "no scene yet";
    a.LoadModel(0);
    Poll();
    d.Frame();
    EXPECT_EQ(shown("##subtabs") != nullptr, n > 0);
    ASSERT_NE(shown("##left"), nullptr);
    EXPECT_FLOAT_EQ(shown("##left")->Pos.y, n > 0 ? 86 + 29 : 86) << "native frame: no caption";
  }
}

// Narrow windows and large fonts: the columns shrink so that the viewer keeps 40 % of the width,
// their content scrolls sideways below 200u, and the tool bar wraps instead of dropping items.
TEST_F(FrameTest, NarrowWindowsKeepAUsablePictureAndEveryToolBarItem) {
  struct Case {
    float w, h, font;
    bool admin;
    int rows;
  } cases[] = {
      {1600, 1000, 16, true, 1},  {960, 1000, 16, false, 2}, {960, 1000, 16, true, 2},
      {1600, 1000, 28, true, 2},  {960, 600, 28, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " font " << c.font << (c.admin ? " admin" : ""));
    ui::SetFontPx(c.font);
    App& a = MakeSample();
    if (c.admin) a.SetRole(access::Role::Admin);
    a.LoadModel(0);
    Poll();
    headlessFrames& d = Drive(a, c.w, c.h);
    d.Frame();
    d.Frame();
    ASSERT_NE(shown("##viewer"), nullptr);
    EXPECT_GE(shown("##viewer")->Size.x, 0.4f * c.w);
    for (const char* n : {"##left", "##right"}) ASSERT_NE(shown(n), nullptr) << n;
    const ImGuiWindow* bar = shown("##toolbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->Size.y, ui::sc(34) * float(c.rows), 1);
    EXPECT_GT(a.toolbarRight, bar->Pos.x + bar->Size.x / 2) << "the login button was drawn, right-aligned";
    EXPECT_LE(a.toolbarRight, bar->Pos.x + bar->Size.x);
    EXPECT_LE(bar->ContentSize.x, bar->Size.x) << "nothing runs past the right edge";
    EXPECT_NEAR(shown("##tabs")->Pos.y, bar->Pos.y + bar->Size.y + 4, 1);
  }
  ui::SetFontPx(ui::kDefaultFontPx);
}

TEST_F(FrameTest, TheSideBySideHintIsATooltip) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  d.Frame();
  const ImGuiWindow* bar = shown("##toolbar");
  ASSERT_NE(bar, nullptr);
  const ImGuiID split = const_cast<ImGuiWindow*>(bar)->GetID("##btn-profile-split");
  std::optional<ImVec2> at;
  for (float x = bar->Pos.x; x < bar->Pos.x + bar->Size.x && !at; x += 4) {
    d.Context().MouseMove(x, bar->Pos.y + bar->Size.y / 2);
    d.Frame();
    if (ImGui::GetCurrentContext()->HoveredId == split) at = ImVec2(x, bar->Pos.y + bar->Size.y / 2);
  }
  ASSERT_TRUE(at);
  d.Context().MouseMove(at->x, 600);
  d.Frame();
  const int away = bar->DrawList->VtxBuffer.Size;
  d.Context().MouseMove(at->x, at->y);
  d.Frame();
  const ImGuiWindow* tip = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) tip = w;
  ASSERT_NE(tip, nullptr) << "shown in a window of its own";
  EXPECT_GE(tip->Pos.y, bar->Pos.y + bar->Size.y / 2) << "below the pointer, off the button";
  EXPECT_EQ(bar->DrawList->VtxBuffer.Size, away) << "nothing painted over the button and the next label";
}

// An administrators' page that notes the role it is drawn for.
class RoleNotingPage : public RecordingPanel {
 public:
  explicit RoleNotingPage(App& a) : RecordingPanel("admin-only"), app_(a) {}
  void DrawLeft() override { drawnFor.push_back(app_.Role()); }
  std::vector<access::Role> drawnFor;

 private:
  App& app_;
};

// A logout in the tool bar takes the page away in the same frame: it is not drawn once more for
// a role that no longer sees it.
TEST_F(FrameTest, ToolBarLogoutDrawsNoPageOfTheOldRole) {
  initPackage();
  RoleNotingPage* page = nullptr;
  registerPanel(0, [&page](App& a) -> std::unique_ptr<Panel> {
    auto p = std::make_unique<RoleNotingPage>(a);
    page = p.get();
    return p;
  }, {Profile(kTeach)});
  App& a = MakeSample();
  a.LoadModel(0);
  Poll();
  headlessFrames& d = Drive(a);
  d.Frame();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->drawnFor.empty());
  // The logout button ends at the tool bar's right edge (padding 8 x 4, native frame).
  const float fh = ImGui::GetFrameHeight();
  d.Context().Click(1600 - 8 - 6, fh + 4 + fh / 2, [&] { d.Frame(); });
  ASSERT_EQ(a.Role(), access::Role::Operator);
  for (access::Role r : page->drawnFor) EXPECT_EQ(r, access::Role::Admin);
}

// Names from the configuration and the model folders, in scripts the text tables never use,
// get their glyphs between frames.
TEST_F(FrameTest, MachineAndModelNamesGetTheirGlyphs) {
  config::Config cfg = config::Default(SampleMachine());
  cfg.Machines[0].Name = "東京 라인 1";
  App& a = Make(cfg);
  a.LoadModel(0);
  Poll();
  ASSERT_FALSE(a.Models.empty());
  a.Models[size_t(a.modelIdx)].ID = "FM1/甲-01";
  driver = std::make_unique<headlessFrames>(a, 1600, 1000, [] {
    if (ui::setupFonts(std::vector<std::string>{}) < 3) std::fprintf(stderr, "fonts missing\n");
  });
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  for (char32_t c : {U'東', U'라', U'甲'}) ASSERT_EQ(font->FindGlyphNoFallback(ImWchar(c)), nullptr);
  driver->Frame();
  driver->Frame();
  font = ImGui::GetIO().Fonts->Fonts[0];
  for (const std::string& shown : {a.machinePreview(), a.modelPreview()}) {
    SCOPED_TRACE(shown);
    for (size_t i = 0; i < shown.size();) {
      auto [c, n] = common::DecodeRune(std::string_view(shown).substr(i));
      i += n;
      EXPECT_NE(font->FindGlyphNoFallback(ImWchar(c)), nullptr) << uint32_t(c);
    }
  }
}

TEST(Menus, PerRole) {
  struct Case {
    access::Role role;
    std::vector<std::string> want;  // titles with their items; "-" a separator
  };
  const Case cases[] = {
      {access::Role::Admin,
       {"menu.file", "menu.machineConfig", "menu.rescan", "-", "menu.logout", "-", "menu.exit", "menu.view",
        "menu.focus", "-", "menu.theme", "menu.lang", "-", "menu.fit", "menu.help", "menu.checkUpdate", "-",
        "menu.about"}},
      {access::Role::Operator,
       {"menu.file", "menu.login", "-", "menu.exit", "menu.view", "menu.lang", "-", "menu.fit", "menu.help",
        "menu.checkUpdate", "-", "menu.about"}},
      {access::Role::None, {"menu.file", "menu.exit", "menu.help", "menu.checkUpdate", "-", "menu.about"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    std::vector<std::string> got;
    for (const menuPlan& m : menusFor(c.role)) {
      got.emplace_back(m.title);
      for (const menuItem& it : m.items) got.emplace_back(it.key.empty() ? "-" : it.key);
    }
    EXPECT_EQ(got, c.want);
  }
  for (const menuPlan& m : menusFor(access::Role::Admin))
    for (const menuItem& it : m.items) {
      if (it.key == "menu.exit") {
        EXPECT_EQ(it.shortcut, "Alt+F4");
      }
      if (it.key == "menu.focus") {
        EXPECT_EQ(it.shortcut, "F11");
      }
    }
}

TEST_F(FrameTest, ExitItemClosesTheWindow) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  d.Frame();
  // File is the first title of the main menu bar; Exit its only item for role none.
  a.SetRole(access::Role::None);
  d.Context().MouseMove(12, 9);
  d.Frame();
  d.Context().MouseButton(0, true);
  d.Frame();
  d.Context().MouseButton(0, false);
  d.Frame();
  const ImGuiWindow* menu = shown("##Menu_00");
  ASSERT_NE(menu, nullptr);
  d.Context().MouseMove(menu->Pos.x + 20, menu->Pos.y + 10);
  d.Frame();
  d.Context().MouseButton(0, true);
  d.Frame();
  d.Context().MouseButton(0, false);
  d.Frame();
  EXPECT_TRUE(d.Window().closeRequested);
}

// With the classic caption the menu bar is a window without padding; its menus keep the
// theme's, so a submenu opens beside its parent's arrow, not over it.
TEST_F(FrameTest, SubmenusOpenBesideTheirParentsArrow) {
  headlessFrames& d = DriveAdminWithCaption();
  ASSERT_NE(bar, nullptr);
  // View's menu's second row is Theme, a submenu.
  d.Context().MouseMove(viewX, titleY);
  d.Frame();
  d.Context().MouseButton(0, true);
  d.Frame();
  d.Context().MouseButton(0, false);
  d.Frame();
  d.Frame();
  const ImGuiWindow* menu = shown("##Menu_00");
  ASSERT_NE(menu, nullptr);
  const ImVec2 theirs = ImGui::GetStyle().WindowPadding;
  EXPECT_EQ(menu->WindowPadding.x, theirs.x);
  const float row = ImGui::GetFrameHeight();
  for (int i = 0; i < 4 && !shown("##Menu_01"); ++i) {
    d.Context().MouseMove(menu->Pos.x + 20, menu->Pos.y + menu->WindowPadding.y + row * (1.5f + 0.5f * i));
    d.Frame();
    d.Frame();
  }
  const ImGuiWindow* sub = shown("##Menu_01");
  ASSERT_NE(sub, nullptr);
  EXPECT_GE(sub->Pos.x, menu->Pos.x + menu->Size.x - menu->WindowPadding.x);
}

// Escape over an open submenu closes that level, which stays closed while the pointer rests on
// its row; a click on another title then opens that menu.
TEST_F(FrameTest, EscapeClosesTheSubmenuAndTheNextClickOpensAMenu) {
  headlessFrames& d = DriveAdminWithCaption();
  ASSERT_NE(bar, nullptr);
  const float fileX = bar->Pos.x + 12;
  // The pointer rests on the title a few frames before the button goes down, as a hand's does.
  auto click = [&](float x, float y) {
    d.Context().MouseMove(x, y);
    for (int i = 0; i < 3; ++i) d.Frame();
    d.Context().MouseButton(0, true);
    d.Frame();
    d.Context().MouseButton(0, false);
    d.Frame();
    d.Frame();
  };
  auto escape = [&] {
    d.Context().Key(GLFW_KEY_ESCAPE, true);
    d.Frame();
    d.Context().Key(GLFW_KEY_ESCAPE, false);
    d.Frame();
  };
  struct Case {
    const char* name;
    bool submenu;  // the pointer rests on Theme with its submenu open when Escape comes
  };
  for (const Case& c : {Case{"pointer on the title", false}, Case{"pointer on an open submenu's row", true}}) {
    SCOPED_TRACE(c.name);
    click(viewX, titleY);
    const ImGuiWindow* menu = shown("##Menu_00");
    ASSERT_NE(menu, nullptr);
    const float viewMenuX = menu->Pos.x;
    if (c.submenu) {
      const float rowY = menu->Pos.y + menu->WindowPadding.y + ImGui::GetFrameHeight() * 1.5f;
      for (int i = 0; i < 4 && !shown("##Menu_01"); ++i) {
        d.Context().MouseMove(menu->Pos.x + 20, rowY + ImGui::GetFrameHeight() * 0.5f * float(i));
        d.Frame();
        d.Frame();
      }
      ASSERT_NE(shown("##Menu_01"), nullptr);
      escape();
      for (int i = 0; i < 5; ++i) d.Frame();
      EXPECT_EQ(shown("##Menu_01"), nullptr) << "the submenu reopened under the resting pointer";
      EXPECT_NE(shown("##Menu_00"), nullptr) << "Escape closes one level";
    } else {
      escape();
      for (int i = 0; i < 3; ++i) d.Frame();
      EXPECT_EQ(shown("##Menu_00"), nullptr);
    }
    click(fileX, titleY);
    menu = shown("##Menu_00");
    ASSERT_NE(menu, nullptr) << "the click on File opened no menu";
    EXPECT_LT(menu->Pos.x, viewMenuX) << "File's menu, not View's";
    escape();
    for (int i = 0; i < 3; ++i) d.Frame();
  }
}

TEST_F(FrameTest, F11TogglesFocusForAnAdministratorOnly) {
  for (access::Role r : {access::Role::Admin, access::Role::Operator}) {
    App& a = MakeSample();
    a.SetRole(r);
    headlessFrames& d = Drive(a);
    d.Frame();
    d.Context().Key(GLFW_KEY_F11, true);
    d.Frame();
    d.Context().Key(GLFW_KEY_F11, false);
    d.Frame();
    EXPECT_EQ(a.focusView, r == access::Role::Admin);
  }
}

TEST_F(FrameTest, AboutIsCentredAndEscapeClosesIt) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  d.Frame();
  a.aboutOpen = true;
  d.Frame();
  EXPECT_FALSE(a.aboutOpen);
  d.Frame();  // a popup is placed on its first shown frame, after one hidden one
  const ImGuiWindow* about = shown("about");
  ASSERT_NE(about, nullptr);
  EXPECT_FLOAT_EQ(about->Size.x, 360);
  EXPECT_FLOAT_EQ(about->Size.y, 170);
  EXPECT_FLOAT_EQ(about->Pos.x, 800 - 180);
  EXPECT_FLOAT_EQ(about->Pos.y, 500 - 85);
  d.Context().Key(GLFW_KEY_ESCAPE, true);
  d.Frame();
  d.Context().Key(GLFW_KEY_ESCAPE, false);
  d.Frame();
  EXPECT_EQ(shown("about"), nullptr);
}

// The About text wraps inside the dialog in every language, and the lines below it move down.
TEST_F(FrameTest, AboutTextStaysInsideTheDialog) {
  for (const char* profile : {"teach", "studio"})
    for (const char* lang : {"zh", "en", "ko"}) {
      SCOPED_TRACE(std::string(profile) + " " + lang);
      SetLang(lang);
      App& a = Make(config::Default(SampleMachine()), profile);
      headlessFrames& d = Drive(a);
      d.Frame();
      a.aboutOpen = true;
      d.Frame();
      ImDrawData* dd = d.Frame();
      ASSERT_NE(dd, nullptr);
      const ImGuiWindow* about = shown("about");
      ASSERT_NE(about, nullptr);
      const float x = about->Pos.x, y = about->Pos.y, w = about->Size.x, h = about->Size.y;
      const auto quads = ui::TextQuads(*about->DrawList);
      float lowest = 0;
      int below = 0;
      for (const ui::GlyphQuad& q : quads) {
        if (q.Min.y < y + 3 + 20) continue;  // the caption
        ++below;
        EXPECT_GE(q.Min.x, x + 16 - 1);
        EXPECT_LE(q.Max.x, x + w - 16 + 1);
        EXPECT_LE(q.Max.y, y + h - 2);
        lowest = std::max(lowest, q.Max.y);
      }
      EXPECT_GT(below, 20);
      EXPECT_LE(lowest, y + h - 4);
    }
  SetLang("zh");
}

TEST_F(FrameTest, HeapFigureEverySixtiethFrame) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  // A mark no sample gives (the sanitizer's allocator reports a heap of 0).
  a.heapMB = -1;
  for (int i = 0; i < 59; ++i) d.Frame();
  EXPECT_EQ(a.heapMB, -1);
  // An image-sized buffer is a mapping of its own, as the pictures of a loaded model are.
  std::vector<uint8_t> image(size_t(64) << 20, 1);
  d.Frame();
  EXPECT_GE(a.heapMB, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_GE(a.heapMB, 64) << "image buffers count";
#endif
  EXPECT_EQ(image[12345], 1);
}

// Frames woken after idle waits (long gaps) leave the status bar's figures, and so its text, as
// they were; a result applied in such a frame still reads the heap.
TEST_F(FrameTest, StatusFiguresStayAcrossIdleWaits) {
  App& a = MakeSample();
  headlessFrames& d = Drive(a);
  d.Settle();
  for (int i = 0; i < 120; ++i) d.Frame();
  const double rate = a.frameRate;
  EXPECT_GT(rate, 30);
  a.heapMB = -1;
  const std::string text = a.statusFields().rate;
  for (int i = 0; i < 130; ++i) {
    d.Frame(2.0f);
    if (i % 10 == 0) d.Frame(0.05f);  // a wake-up that met the last one by chance
  }
  EXPECT_EQ(a.frameRate, rate);
  EXPECT_EQ(a.heapMB, -1);
  EXPECT_EQ(a.statusFields().rate, text);

  a.LoadModel(0);
  for (int i = 0; i < 2000 && (a.loading || a.Jobs.AnyBusy()); ++i) d.Frame(2.0f);
  ASSERT_FALSE(a.loading);
  d.Frame(2.0f);
  EXPECT_GE(a.heapMB, 0) << "read when the load's result was applied";
}

TEST_F(FrameTest, TextsOnTheSmallMachine) {
  SetLang("en");
  model::StartConfig sc = model::ResolveConfig("", SampleMachineOf<mkref::Size::Small>(), "");
  ASSERT_TRUE(sc.Config);
  App& a = Make(*sc.Config);
  headlessFrames& d = Drive(a);
  EXPECT_EQ(a.machinePreview(), "REFERENCE  (localhost)");
  EXPECT_EQ(a.modelPreview(), "");
  a.LoadModel(0);
  EXPECT_EQ(a.loadStatus(), "Loading…");
  EXPECT_EQ(a.centerMessage(), "Loading…");
  Poll();
  d.Frame();
  EXPECT_EQ(a.modelPreview(), "FM1/PCB-A · 2.0");
  EXPECT_TRUE(std::regex_match(a.loadStatus(), std::regex("Loaded 512×384 · [0-9]+ ms"))) << a.loadStatus();

  statusTexts s = a.statusFields();
  EXPECT_EQ(s.xy, "XY —");
  EXPECT_EQ(s.gv, "GV —");
  EXPECT_EQ(s.elapsed, "Elapsed —") << "a load is no job of the user's";

  a.Jobs.Run("work", [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return ApplyStep([] {});
  });
  d.Frame();
  EXPECT_TRUE(std::regex_match(a.statusFields().elapsed, std::regex("Elapsed [0-9]+\\.[0-9] ms")))
      << a.statusFields().elapsed;

  a.SetRole(access::Role::None);
  EXPECT_EQ(a.centerMessage(), T("login.locked"));

  // A machine without models: the operator is sent to an administrator, not to a menu they lack.
  a.loadErr = "REFERENCE";
  a.errKey = "msg.noModels";
  a.SetRole(access::Role::Operator);
  EXPECT_EQ(a.centerMessage(), "No usable models found for machine REFERENCE.\n\nAsk an administrator to check the "
                               "machine's paths.");
  a.SetRole(access::Role::Admin);
  EXPECT_EQ(a.centerMessage(), T("msg.noModels", "msg", "REFERENCE"));
  SetLang("zh");
}

TEST_F(FrameTest, PointerOverThePictureShowsItsPixel) {
  App& a = MakeSample();
  a.LoadModel(0);
  Poll();
  a.Viewer->SetImage(96, 72, ui::RGBABuffer(96 * 72 * 4, 128));
  headlessFrames& d = Drive(a);
  a.Viewer->SetImage(96, 72, ui::RGBABuffer(96 * 72 * 4, 128));
  d.Frame();
  d.Frame();
  const ui::Viewer::CanvasRect c = a.Viewer->Canvas();
  d.Context().MouseMove(c.Origin.x + c.Size.x / 2, c.Origin.y + c.Size.y / 2);
  d.Frame();
  d.Frame();
  EXPECT_TRUE(std::regex_match(a.statusFields().xy, std::regex("XY [0-9]+, [0-9]+"))) << a.statusFields().xy;
}

}  // namespace
}  // namespace quev::app::testing
