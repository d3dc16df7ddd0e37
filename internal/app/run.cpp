// Start-up of the window programs: options, configuration, choices, role, link, window and loop.
#include "app/run.hpp"

#include <algorithm>
#include <iostream>
#include <istream>
#include <ostream>

#include "access/login.hpp"
#include "app/link_addr.hpp"
#include "app/selftest.hpp"
#include "app/text.hpp"
#include "common/utf8.hpp"
#include "imgui.h"
#include "model/model.hpp"
#include "ui/fonts.hpp"
#include "ui/glfw_backend.hpp"
#include "ui/units.hpp"

namespace quev::app {

void defineOptions(common::FlagSet& s, runOptions& o) {
  s.Text(o.config, "config", "",
         "machine configuration file (quev.toml); default: QUEV_CONFIG, next to the exe, or the working directory");
  s.Text(o.machine, "machine", "", "machine name to activate (case-insensitive)");
  s.Text(o.ref, "ref", "", "reference directory (contains FM1/FM2/BM); upserts the simulated REFERENCE machine");
  s.Text(o.theme, "theme", "", "ui theme: dark | light (default: config, else light)");
  s.Text(o.lang, "lang", "", "ui language: zh | en | ko (default: config, else zh)");
  s.Text(o.model, "model", "", "model id to open first, e.g. FM1/ab12-00");
  s.Switch(o.selftest, "selftest", false,
           "load the first model, visit every tab in both themes and three languages, save screenshots and "
           "metrics, then exit");
  s.Text(o.out, "out", ".", "output directory for -selftest screenshots and metrics");
  s.Duration(o.exitAfter, "exitafter", std::chrono::nanoseconds(0), "close the window after this duration");
  s.Real(o.fontSize, "fontsize", 16, "UI font size in pixels (10-28)");
  s.Text(o.link, "link", "",
         "live link address: the studio listens on it, the teach program dials it (default 127.0.0.1:47631, or "
         "QUEV_LINK); off disables the link");
  s.Switch(o.chrome, "chrome", true,
           "draw the classic caption bar and resize edges instead of the OS window frame");
  s.Switch(o.nativeFrame, "nativeframe", false, "keep the OS window frame (overrides -chrome)");
  s.Text(o.login, "login", "",
         "start with a login, user:password (admin or operator; the studio accepts admin only)");
  s.Text(o.update, "update", "",
         "update service base URL, or off (default " + std::string(builtUpdateSettings().defaultURL) +
             ", or QUEV_UPDATE_URL)");
  s.Text(o.profile, "profile", "",
         "which face to open: teach | studio | ask (default: the config's start_profile, else ask)");
  s.Switch(o.splitPeer, "split-peer", false,
           "internal: this window was opened next to another one and must not tile again");
}

std::optional<std::string> loginPassword(std::string_view value, std::istream& in) {
  if (value != "-") return std::string(value);
  std::string line;
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') break;
    if (line.size() >= kMaxPasswordLine) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<int> startRole(const common::FlagSet& set, const std::string& login, bool selftest, App& app,
                             std::string_view profile, std::istream& in, std::ostream& err) {
  const bool given = set.Given("login");
  // The self-test keeps the administrator role the application was built with.
  if (selftest) return std::nullopt;
  if (given) {
    const size_t colon = login.find(':');
    if (login.empty() || colon == std::string::npos) {
      err << "-login must be user:password\n";
      return 2;
    }
    const std::string user = login.substr(0, colon);
    const std::optional<std::string> password = loginPassword(std::string_view(login).substr(colon + 1), in);
    access::Login l;
    if (password) l = access::Authenticate(user, *password);
    if (!l.ok || (profile == kStudio && l.role != access::Role::Admin)) {
      err << "login failed\n";
      return 2;
    }
    app.SetRole(l.role);
    return std::nullopt;
  }
  if (profile != kStudio) {
    app.SetRole(access::Role::Operator);
  } else {
    app.Lock();
  }
  return std::nullopt;
}

int firstModel(const std::vector<model::ModelInfo>& models, std::string_view id) {
  for (size_t i = 0; i < models.size(); ++i)
    if (models[i].ID == id) return static_cast<int>(i);
  return 0;
}

prepared prepareStart(std::string_view own, std::span<const std::string> args, const startIO& io) {
  std::ostream& err = io.err ? *io.err : std::cerr;
  std::istream& in = io.in ? *io.in : std::cin;
  prepared p;
  runOptions& o = p.opts;
  common::FlagSet set(own == kStudio ? "vistrel" : "dorvane");
  defineOptions(set, o);
  if (auto code = common::ParseCommandLine(set, args, err)) {
    p.exitCode = *code;
    return p;
  }
  ui::SetFontPx(o.fontSize);
  if (auto st = model::CheckRefFolder(o.ref); !st) {
    err << st.error().Message() << '\n';
    p.exitCode = 2;
    return p;
  }

  model::StartConfig sc = model::ResolveConfig(o.config, o.ref, o.machine);
  if (!sc.Config) {
    err << sc.Config.error().Message() << '\n';
    p.exitCode = 1;
    return p;
  }
  const config::Config& cfg = *sc.Config;

  std::string theme = !o.theme.empty() ? o.theme : !cfg.Theme.empty() ? cfg.Theme : "light";
  if (theme != "dark") theme = "light";

  SetLang(ParseLang(!o.lang.empty() ? o.lang : !cfg.Lang.empty() ? cfg.Lang : std::string(kLangZh)));

  const std::string raw = !o.profile.empty() ? o.profile : cfg.StartProfile;
  const std::string lower = common::ToLower(raw);
  const Profile profile = lower == kTeach ? Profile(kTeach) : lower == kStudio ? Profile(kStudio) : Profile(own);

  p.app = NewApp(*sc.Config, sc.Path, theme, profile);
  App& a = *p.app;
  if (lower == "ask" && !o.selftest) a.pickProfile = true;
  a.exitAfter = o.exitAfter;
  a.setupUpdate(o.update.empty() && o.selftest ? std::string_view("off") : std::string_view(o.update));

  if (io.installPasswords) {
    if (common::Status st = io.installPasswords(); !st) err << "warning: " << st.error().Message() << '\n';
  }
  a.peerGiven.ref = o.ref;
  a.peerGiven.config = o.config;
  a.peerGiven.link = o.link;
  if (auto code = startRole(set, o.login, o.selftest, a, profile, in, err)) {
    p.app.reset();
    p.exitCode = *code;
    return p;
  }

  if (!o.selftest || set.Given("link")) {
    auto addr = resolveLinkAddr(o.link, own);
    if (!addr) {
      err << addr.error().Message() << '\n';
      p.app.reset();
      p.exitCode = 2;
      return p;
    }
    if (addr->on) a.StartLive(addr->addr);
  }
  if (o.selftest) a.selftest = NewSelftest(a, o.out);
  return p;
}

int runWindow(prepared& p, std::string_view own, const startIO& io) {
  std::ostream& err = io.err ? *io.err : std::cerr;
  App& a = *p.app;
  const runOptions& o = p.opts;
  const bool chrome = o.chrome && !o.nativeFrame;

  common::Result<std::unique_ptr<ui::Backend>> win = [&]() -> common::Result<std::unique_ptr<ui::Backend>> {
    if (io.makeWindow) return io.makeWindow(1600, 1000, WindowTitle(a.profile), !chrome);
    ui::WindowSpec spec;
    spec.Title = WindowTitle(a.profile);
    spec.Decorated = !chrome;
    spec.IgnoreInput = o.selftest;  // only the walk's synthetic input drives the pages
    auto g = ui::GlfwBackend::Create(spec);
    if (!g) return common::Fail(g.error());
    return std::unique_ptr<ui::Backend>(std::move(*g));
  }();
  if (!win) {
    if (win.error().Is(ui::ErrWindowSystem)) {
      err << "Failed to initialize GLFW\n";
      return 2;
    }
    err << win.error().Message() << '\n';
    return 1;
  }
  a.attachWindow(std::move(*win));
  a.be->SetContextHook([] {
    const std::vector<std::string> texts = AllTexts();
    ui::setupFonts(texts);
  });
  a.be->SetAfterRenderHook([&a] {
    if (a.selftest) a.selftest->AfterRender();
  });
  a.be->SetClearColor(0.17f, 0.17f, 0.17f);
  if (chrome) a.enableChrome();
  a.be->SetTitle(WindowTitle(a.profile));
  a.be->SetTargetFPS(o.selftest ? 1000 : 60);
  // The self-test (and its screenshots) draws every frame; otherwise a frame that nothing asks
  // for is not drawn.
  a.be->SetIdleWait(!o.selftest);

  a.LoadModel(firstModel(a.Models, o.model));
  if (!o.splitPeer && a.Cfg && a.Cfg->SplitStart && !o.selftest) a.SplitWithPeer();

  a.be->Run([&a] { loop(a); });

  a.be->Hide();  // closing: off the screen now, while the link, the pages and the jobs end
  a.closeLive();
  closePanels(a);
  // 1 and 2 keep their start-up meanings.
  return a.selftest && a.selftest->Failed() ? kExitSelftestFailed : 0;
}

int runProfile(std::string_view own, std::span<const std::string> args, const startIO& io) {
  prepared p = prepareStart(own, args, io);
  if (!p.app) return p.exitCode;
  return runWindow(p, own, io);
}

void loop(App& a) {
  if (a.frame == 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    if (a.be) a.be->SetSizeLimits(960, 600);
  }
  if (a.selftest && a.frame == 1 && a.be) a.be->SetSwapInterval(0);
  a.Frame();
  if (a.selftest) a.selftest->Step();
  if (a.exitAfter.count() > 0 && std::chrono::steady_clock::now() - a.start > a.exitAfter && a.be)
    a.be->RequestClose();
}

void closePanels(App& a) {
  for (Panel* p : a.allPanels)
    if (auto* c = dynamic_cast<Closer*>(p)) c->Close();
}

namespace {

startIO processIO() {
  startIO io;
  io.in = &std::cin;
  io.err = &std::cerr;
  io.installPasswords = [] { return access::InstallPasswordFile(); };
  return io;
}

}  // namespace

int RunStudio(std::span<const std::string> args) { return runProfile(kStudio, args, processIO()); }

int Run(std::span<const std::string> args) { return runProfile(kTeach, args, processIO()); }

}  // namespace quev::app
