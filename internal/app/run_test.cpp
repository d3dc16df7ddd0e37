// Start-up: the failure table, the choices made from options and configuration, the starting
// role, the password from standard input and the exit steps.
#include "app/run.hpp"

#include <sstream>

#include "imgui_internal.h"

#include "app/app_fixture_test.hpp"
#include "common/fsio.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "ui/glfw_backend.hpp"
#include "ui/units.hpp"

namespace quev::app::testing {
namespace {

// Counts Close per page identifier.
std::map<std::string, int>& closes() {
  static std::map<std::string, int> m;
  return m;
}

class ClosingPanel : public RecordingPanel, public Closer {
 public:
  using RecordingPanel::RecordingPanel;
  void Close() override { ++closes()[ID()]; }
};

class RunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    closes().clear();
    io.in = &in;
    io.err = &err;
    io.installPasswords = [] { return common::Status{}; };
    io.makeWindow = [this](int w, int h, const std::string& title, bool decorated)
        -> common::Result<std::unique_ptr<ui::Backend>> {
      auto f = std::make_unique<headlessWindow>(float(w), float(h));
      f->title = title;
      f->decorated = decorated;
      f->maxFrames = 0;  // no frames: the loop is not what these tests look at
      fake = f.get();
      return std::unique_ptr<ui::Backend>(std::move(f));
    };
  }
  void TearDown() override {
    ui::SetFontPx(ui::kDefaultFontPx);
    SetLang("zh");
    AppTest::TearDown();
  }

  // Start-up up to the window, with the sample machine unless the arguments name another.
  prepared Prepare(std::vector<std::string> args, std::string_view own = kTeach) {
    args.insert(args.begin(), {"-ref", SampleMachine()});
    err.str("");
    return prepareStart(own, args, io);
  }
  std::string Err() const { return err.str(); }

  std::istringstream in;
  std::ostringstream err;
  startIO io;
  headlessWindow* fake = nullptr;
};

TEST_F(RunTest, StartUpFailures) {
  common::TempDir dir("quev-run");
  const std::string bad = (dir.path() / "quev.toml").string();
  ASSERT_TRUE(common::WriteFileAtomic(bad, "# c\n\nactive = 'a'\n[[Machine]]\n"));
  const std::string big = (dir.path() / "big.toml").string();
  ASSERT_TRUE(common::WriteFileAtomic(big, std::string(config::kMaxFileBytes + 1, '#')));
  struct Case {
    std::vector<std::string> args;
    std::string_view own;
    std::string stdinText;
    int code;
    std::string wantErr;  // a line of the error output
  };
  const Case cases[] = {
      {{"-nosuch"}, kTeach, "", 2, "unknown option -nosuch"},
      {{"-h"}, kTeach, "", 0, "usage: dorvane [options]"},
      {{"-config", bad}, kTeach, "", 1, bad + ": line 4: unknown table \"[[Machine]]\""},
      {{"-config", big}, kTeach, "", 1, ""},
      {{"-login", "admin"}, kTeach, "", 2, "-login must be user:password"},
      {{"-login="}, kTeach, "", 2, "-login must be user:password"},
      {{"-login", "operator:"}, kStudio, "", 2, "login failed"},
      {{"-login", "admin:-"}, kTeach, "wrong\n", 2, "login failed"},
      {{"-login", "admin:-"}, kTeach, "", 2, "login failed"},
      {{"-link", "h:0"}, kTeach, "", 2, "-link \"h:0\": bad port \"0\""},
      {{"-fontsize", "x"}, kTeach, "", 2, ""},
      {{"-exitafter", "5"}, kTeach, "", 2, ""},
      {{"-ref", (dir.path() / "none").string()}, kStudio, "", 2,
       "-ref " + (dir.path() / "none").string() + ": no such folder"},
      {{"-ref", bad}, kTeach, "", 2, "-ref " + bad + ": no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    in.clear();
    in.str(c.stdinText);
    prepared p = Prepare(c.args, c.own);
    EXPECT_EQ(p.app, nullptr);
    EXPECT_EQ(p.exitCode, c.code);
    if (!c.wantErr.empty()) {
      EXPECT_NE(Err().find(c.wantErr + "\n"), std::string::npos) << Err();
    }
    if (c.code == 2 && c.args.front() != "-login" && c.args.front() != "-login=" && c.args.front() != "-link" &&
        c.args.front() != "-ref") {
      EXPECT_NE(Err().find("usage:"), std::string::npos) << "a bad option shows the usage";
    }
  }
}

TEST_F(RunTest, UsageNamesEveryOptionInOrder) {
  prepared p = Prepare({"-help"});
  const std::string u = Err();
  size_t at = 0;
  for (const char* o : {"-config", "-machine", "-ref", "-theme", "-lang", "-model", "-selftest", "-out",
                        "-exitafter", "-fontsize", "-link", "-chrome", "-nativeframe", "-login", "-update",
                        "-profile", "-split-peer"}) {
    size_t f = at;
    do f = u.find("\n  " + std::string(o), f + 1);
    while (f != std::string::npos && u[f + 3 + std::string_view(o).size()] != ' ' &&
           u[f + 3 + std::string_view(o).size()] != '\n');
    ASSERT_NE(f, std::string::npos) << o << " in order";
    at = f;
  }
  EXPECT_NE(u.find("update service base URL, or off"), std::string::npos);
}

TEST_F(RunTest, Choices) {
  struct Case {
    std::vector<std::string> args;
    std::string_view own;
    std::string profile, theme, lang;
    bool picker;
  };
  const Case cases[] = {
      {{"-theme", "Dark"}, kTeach, "teach", "light", "zh", false},
      {{"-theme", "dark", "-lang", "EN"}, kTeach, "teach", "dark", "en", false},
      {{"-lang", "fr"}, kTeach, "teach", "light", "zh", false},
      {{"-lang", "ko"}, kStudio, "studio", "light", "ko", false},
      {{"-profile", "ASK", "-login", "admin:" + std::string(kAdminPassword)}, kStudio, "studio", "light", "zh", true},
      {{"-profile", "ASK", "-selftest"}, kTeach, "teach", "light", "zh", false},
      {{"-profile", "nonsense"}, kTeach, "teach", "light", "zh", false},
      {{}, kStudio, "studio", "light", "zh", false},
      // Parsing stops at "false": the bare -chrome is on and the theme is never read.
      {{"-chrome", "false", "-theme", "dark"}, kTeach, "teach", "light", "zh", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    prepared p = Prepare(c.args, c.own);
    ASSERT_NE(p.app, nullptr) << Err();
    EXPECT_EQ(p.app->profile, c.profile);
    EXPECT_EQ(p.app->theme, c.theme);
    EXPECT_EQ(CurrentLang(), c.lang);
    EXPECT_EQ(p.app->pickProfile, c.picker);
    SetLang("zh");
  }
}

TEST_F(RunTest, FontSizeAndExitAfter) {
  struct Case {
    std::string font;
    float px;
  };
  for (const Case& c : {Case{"40", 28}, Case{"8", 10}, Case{"13", 13}, Case{"NaN", 16}}) {
    prepared p = Prepare({"-fontsize", c.font});
    ASSERT_NE(p.app, nullptr) << c.font;
    EXPECT_EQ(ui::uiFontSize, c.px) << c.font;
  }
  prepared p = Prepare({"-exitafter", "1m30s"});
  ASSERT_NE(p.app, nullptr);
  EXPECT_EQ(p.app->exitAfter, std::chrono::seconds(90));
}

TEST_F(RunTest, StudioTeachFaceResolvesTheLinkAsStudio) {
  // The teach program could not dial the wildcard host; the studio program resolves it.
  prepared p = Prepare({"-profile", "teach", "-link", "0.0.0.0:5000"}, kStudio);
  ASSERT_NE(p.app, nullptr) << Err();
  EXPECT_EQ(p.app->profile, "teach");
  EXPECT_EQ(WindowTitle(p.app->profile), "Color QUEV Master Teach");
  ASSERT_NE(p.app->live, nullptr);
  EXPECT_EQ(p.app->live->addr, "0.0.0.0:5000");
  EXPECT_TRUE(p.app->live->cli);
}

TEST_F(RunTest, SelftestKeepsTheAdministratorAndNeedsAnExplicitLink) {
  struct Case {
    std::vector<std::string> args;
    bool link;
  };
  const Case cases[] = {
      {{"-selftest"}, false},
      {{"-selftest", "-link="}, true},
      {{"-selftest", "-link", "127.0.0.1:5001"}, true},
      {{"-selftest", "-link", "off"}, false},
      {{"-selftest", "-login", "nonsense"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    prepared p = Prepare(c.args, kStudio);
    ASSERT_NE(p.app, nullptr) << Err();
    EXPECT_EQ(p.app->live != nullptr, c.link);
    EXPECT_EQ(p.app->Role(), access::Role::Admin);
    EXPECT_FALSE(p.app->loginLocked);
    EXPECT_NE(p.app->selftest, nullptr);
    EXPECT_FALSE(p.app->pickProfile);
    EXPECT_EQ(p.app->update.offWhy, "update.off.flag") << "no update check unless -update is given";
  }
  prepared plain = Prepare({}, kTeach);
  EXPECT_NE(plain.app->live, nullptr) << "without -selftest the link starts by default";
}

TEST_F(RunTest, StartingRole) {
  struct Case {
    std::vector<std::string> args;
    std::string_view own;
    std::string stdinText;
    access::Role role;
    bool locked;
  };
  const std::string admin = "admin:" + std::string(kAdminPassword);
  const Case cases[] = {
      {{}, kTeach, "", access::Role::Operator, false},
      {{}, kStudio, "", access::Role::None, true},
      {{"-login", admin}, kStudio, "", access::Role::Admin, false},
      {{"-login", "operator:"}, kTeach, "", access::Role::Operator, false},
      {{"-login", "admin:-"}, kStudio, std::string(kAdminPassword) + "\r\nrest", access::Role::Admin, false},
      {{"-login", "ADMIN:-"}, kTeach, kAdminPassword, access::Role::Admin, false},
      {{"-login", "operator:-"}, kTeach, "\n", access::Role::Operator, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    in.clear();
    in.str(c.stdinText);
    prepared p = Prepare(c.args, c.own);
    ASSERT_NE(p.app, nullptr) << Err();
    EXPECT_EQ(p.app->Role(), c.role);
    EXPECT_EQ(p.app->loginLocked, c.locked);
  }
}

TEST_F(RunTest, RefusedPasswordFileWarnsAndGoesOnWithoutAdministrator) {
  io.installPasswords = [] {
    access::InstallCredentials(access::DefaultCredentials());
    return common::Status(common::Fail(common::Error("quev-passwords: readable by other users")));
  };
  prepared p = Prepare({});
  ASSERT_NE(p.app, nullptr);
  EXPECT_EQ(Err(), "warning: quev-passwords: readable by other users\n");
  prepared q = Prepare({"-login", "admin:" + std::string(kAdminPassword)});
  EXPECT_EQ(q.app, nullptr);
  EXPECT_EQ(q.exitCode, 2);
}

TEST(LoginPassword, FromStandardInput) {
  struct Case {
    std::string value, input;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"pw", "ignored\n", "pw"},
      {"a:b", "", "a:b"},
      {"", "", ""},
      {"-", "pw\nnext\n", "pw"},
      {"-", "pw\r\n", "pw"},
      {"-", "pw", "pw"},
      {"-", "-\n", "-"},
      {"-", "\n", ""},
      {"-", "a\rb\n", "a\rb"},
      {"-", "", std::nullopt},
      {"-", std::string(kMaxPasswordLine + 1, 'x'), std::nullopt},
      {"-", std::string(kMaxPasswordLine, 'x') + "\n", std::string(kMaxPasswordLine, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + " / " + c.input.substr(0, 8));
    std::istringstream in(c.input);
    EXPECT_EQ(loginPassword(c.value, in), c.want);
  }
  std::istringstream closed;
  closed.setstate(std::ios::badbit);
  EXPECT_EQ(loginPassword("-", closed), std::nullopt);
}

TEST(FirstModel, ExactIdElseZero) {
  std::vector<model::ModelInfo> ms(2);
  ms[0].ID = "FM1/PCB-A";
  ms[1].ID = "FM1/PCB-B";
  EXPECT_EQ(firstModel(ms, "FM1/PCB-B"), 1);
  EXPECT_EQ(firstModel(ms, "fm1/pcb-b"), 0);
  EXPECT_EQ(firstModel(ms, "nosuch"), 0);
  EXPECT_EQ(firstModel({}, "x"), 0);
}

TEST_F(RunTest, WindowFailures) {
  struct Case {
    common::Error e;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {common::Error(ui::ErrWindowSystem), 2, "Failed to initialize GLFW\n"},
      {common::Error("cannot create the GL context"), 1, "cannot create the GL context\n"},
  };
  for (const Case& c : cases) {
    prepared p = Prepare({});
    ASSERT_NE(p.app, nullptr);
    io.makeWindow = [&c](int, int, const std::string&, bool) -> common::Result<std::unique_ptr<ui::Backend>> {
      return common::Fail(c.e);
    };
    err.str("");
    EXPECT_EQ(runWindow(p, kTeach, io), c.code);
    EXPECT_EQ(Err(), c.text);
  }
}

TEST_F(RunTest, WindowSetUp) {
  for (bool native : {false, true}) {
    prepared p = Prepare(native ? std::vector<std::string>{"-nativeframe"} : std::vector<std::string>{}, kStudio);
    ASSERT_NE(p.app, nullptr);
    EXPECT_EQ(runWindow(p, kStudio, io), 0);
    EXPECT_EQ(fake->title, "Color QUEV Camera Studio");
    EXPECT_EQ(fake->decorated, native);
    EXPECT_EQ(p.app->chrome.on, !native);
    EXPECT_FLOAT_EQ(fake->clear[0], 0.17f);
    EXPECT_EQ(fake->fps, 60);
    EXPECT_TRUE(fake->contextHook);
  }
}

// Exit: the link closes first, then Close once on every page of the current set; the other
// profile's cached set is left alone.
TEST_F(RunTest, ExitClosesTheCurrentPagesOnce) {
  initPackage();
  auto page = [](const char* id) {
    return [id](App&) -> std::unique_ptr<Panel> { return std::make_unique<ClosingPanel>(id); };
  };
  registerPanel(0, page("t1"), {Profile(kTeach)});
  registerPanelFor(1, page("t2"), {Profile(kTeach)}, {access::Role::Admin});  // hidden for the operator
  registerPanel(2, page("s1"), {Profile(kStudio)});
  prepared p = Prepare({"-login", "admin:" + std::string(kAdminPassword)});
  ASSERT_NE(p.app, nullptr) << Err();
  p.app->SwitchProfile(kStudio);
  p.app->SwitchProfile(kTeach);
  p.app->SetRole(access::Role::Operator);
  ASSERT_NE(p.app->live, nullptr);
  io.makeWindow = [this, inner = io.makeWindow](int w, int h, const std::string& t, bool d) {
    auto r = inner(w, h, t, d);
    fake->maxFrames = 3;
    return r;
  };
  EXPECT_EQ(runWindow(p, kTeach, io), 0);
  EXPECT_EQ(p.app->live, nullptr);
  EXPECT_EQ(closes(), (std::map<std::string, int>{{"t1", 1}, {"t2", 1}}));
  EXPECT_EQ(p.app->frame, 3);
  EXPECT_EQ(fake->minW, 960);
  EXPECT_EQ(fake->minH, 600);
}

// A window whose user presses the locked login dialog's Exit button.
class ExitPressingWindow : public headlessWindow {
 public:
  void Run(const std::function<void()>& frame) override {
    ImGui::SetCurrentContext(Context().Context());
    for (int i = 0; i < 40 && !closeRequested; ++i) {
      if (const ImGuiWindow* w = ImGui::FindWindowByName("login"); w && w->Active && i > 3) {
        // Exit is the last button, 16u from the right edge, at 180u from the top.
        const ImVec2 at(w->Pos.x + w->Size.x - ui::sc(16) - 8, w->Pos.y + ui::sc(180) + 6);
        Context().MouseMove(at.x, at.y);
        Context().MouseButton(0, (i % 2) == 0);
      }
      Context().NewFrame();
      frame();
      Context().Render();
      ++frames;
    }
  }
};

TEST_F(RunTest, LockedDialogsExitEndsWithZero) {
  prepared p = Prepare({}, kStudio);
  ASSERT_NE(p.app, nullptr);
  ASSERT_TRUE(p.app->loginLocked);
  io.makeWindow = [](int, int, const std::string&, bool) -> common::Result<std::unique_ptr<ui::Backend>> {
    return std::unique_ptr<ui::Backend>(std::make_unique<ExitPressingWindow>());
  };
  EXPECT_EQ(runWindow(p, kStudio, io), 0);
  EXPECT_TRUE(p.app->be->CloseRequested());
  EXPECT_EQ(p.app->Role(), access::Role::None);
}

TEST_F(RunTest, SelftestRunEndsWithZero) {
  prepared p = Prepare({"-selftest"});
  ASSERT_NE(p.app, nullptr);
  ASSERT_NE(p.app->selftest, nullptr);
  // A walk of a few frames, so that the second frame's switch to no vertical sync shows.
  common::TempDir out("quev-run-selftest");
  p.app->selftest = NewSelftest(*p.app, out.path().string(), std::vector<selftestStep>(4, selftestStep{"step"}));
  // No model to load: the steps settle on their 20th frames.
  p.app->Models.clear();
  io.makeWindow = [this, inner = io.makeWindow](int w, int h, const std::string& t, bool d) {
    auto r = inner(w, h, t, d);
    fake->maxFrames = 100;
    return r;
  };
  EXPECT_EQ(runWindow(p, kTeach, io), 0);
  EXPECT_TRUE(fake->closeRequested);
  EXPECT_EQ(p.app->frame, 80);
  EXPECT_EQ(fake->fps, 1000);
  EXPECT_EQ(fake->swapInterval, 0);
}

TEST_F(RunTest, FailedSelftestEndsWithThree) {
  prepared p = Prepare({"-selftest"});
  ASSERT_NE(p.app, nullptr);
  common::TempDir out("quev-run-selftest");
  selftestStep s{"s"};
  s.check = [](Selftest&) { return checkResult{{}, "boom"}; };
  p.app->selftest = NewSelftest(*p.app, out.path().string(), {s});
  std::ostringstream sink;
  p.app->selftest->stdOut = &sink;
  p.app->Models.clear();
  io.makeWindow = [this, inner = io.makeWindow](int w, int h, const std::string& t, bool d) {
    auto r = inner(w, h, t, d);
    fake->maxFrames = 100;
    return r;
  };
  EXPECT_EQ(runWindow(p, kTeach, io), kExitSelftestFailed);
  EXPECT_NE(sink.str().find("\"s: boom\""), std::string::npos);
}

TEST_F(RunTest, ExitAfterClosesOnceItsTimeIsUp) {
  prepared p = Prepare({"-exitafter", "20ms"});
  ASSERT_NE(p.app, nullptr);
  io.makeWindow = [this, inner = io.makeWindow](int w, int h, const std::string& t, bool d) {
    auto r = inner(w, h, t, d);
    fake->maxFrames = 1 << 30;
    return r;
  };
  EXPECT_EQ(runWindow(p, kTeach, io), 0);
  EXPECT_TRUE(fake->closeRequested);
  EXPECT_GE(std::chrono::steady_clock::now() - p.app->start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace quev::app::testing

namespace quev::app::testing {
namespace {

TEST_F(RunTest, TheEntrysOwnProfileResolvesTheLinkAddress) {
  // The teach program always dials or serves a concrete host; the studio program may listen on
  // every interface, whatever profile either finally opens.
  struct Case {
    std::string_view own;
    std::string addr;
  } cases[] = {{kTeach, "127.0.0.1:47631"}, {kStudio, "0.0.0.0:47631"}};
  for (const Case& c : cases) {
    prepared p = Prepare({"-profile", "studio", "-link", "0.0.0.0:47631"}, c.own);
    ASSERT_NE(p.app, nullptr) << Err();
    EXPECT_EQ(p.app->profile, "studio") << c.own;
    ASSERT_NE(p.app->live, nullptr) << c.own;
    EXPECT_EQ(p.app->live->addr, c.addr) << c.own;
    EXPECT_TRUE(p.app->live->srv || !p.app->live->listenErr.empty()) << c.own;  // the port may be taken
    EXPECT_FALSE(p.app->live->cli) << c.own;
  }
}

}  // namespace
}  // namespace quev::app::testing
