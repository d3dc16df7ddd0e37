// The application object: configuration, machine and models, scene, pages, role and jobs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/role.hpp"
#include "app/align_flow.hpp"
#include "app/caption.hpp"
#include "app/config_dialog.hpp"
#include "app/golden_board.hpp"
#include "app/jobs.hpp"
#include "app/live_link.hpp"
#include "app/menus.hpp"
#include "app/panel.hpp"
#include "app/profile.hpp"
#include "app/registry.hpp"
#include "app/split.hpp"
#include "app/update_state.hpp"
#include "common/error.hpp"
#include "config/config.hpp"
#include "core/light.hpp"
#include "core/product.hpp"
#include "model/model.hpp"
#include "ui/backend.hpp"
#include "ui/viewer.hpp"
#include "version/version.hpp"

namespace quev::app {

// What ApplyConfig answers while a model loads: the machine switch cannot happen then.
inline constexpr std::string_view kErrLoading = "a model is loading; apply again when it has finished";

// The status bar's six texts, left to right.
struct statusTexts {
  std::string hint, xy, gv, zoom, elapsed, rate;
};

// The self-test driver (app/selftest.hpp).
class Selftest;

class App {
 public:
  App(std::optional<config::Config> cfg, std::string cfgPath, std::string theme, Profile profile,
      Jobs::Mode jobsMode = Jobs::Mode::Threaded);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Machines and models.
  void SelectMachine(int index);
  void RescanModels();
  config::Machine CurrentMachine() const;

  // Roles and login.
  access::Role Role() const { return role; }
  void SetRole(access::Role r);
  void Lock();
  void OpenLogin();
  bool TryLogin(const std::string& user, const std::string& password);
  void Logout();
  // The login dialog, drawn with the application's dialogs.
  void drawLogin();
  void closeLogin();

  // Custom caption and resize edges.
  void enableChrome();
  float captionHeight() const;
  void drawCaption(float x, float y, float w, float h);
  void toggleMaximise();
  void handleResizeEdges(float x, float y, float w, float h);
  ImVec2 screenMouse() const;
  // The primary monitor's work area; none when it cannot be read or has no extent.
  std::optional<ui::WindowRect> chromeWorkArea() const;

  // Pages.
  Panel* panelByID(std::string_view id) const;
  bool PageVisible(std::string_view id) const;
  bool ShowPage(std::string_view id);
  Panel* ActivePanel() const;
  void switchTab(int index);

  // Validates and saves cfg, then switches to its active machine (administrators only).
  common::Status ApplyConfig(const config::Config& cfg);

  void LoadModel(int index);
  void ApplyProduct(const core::ProductOptions& options);

  void SetHint(std::string text) { hint = std::move(text); }
  void SetElapsed(double ms) { elapsedMs = ms; }
  core::CameraChannel CameraChannel() const;
  void NotifyLightChanged();

  static std::vector<model::ModelInfo> ScanMachine(const config::Config& cfg, const config::Machine& m) {
    return model::ScanMachine(cfg, m);
  }
  static common::Result<size_t> CheckHostPath(const config::Config& cfg, std::string_view host, std::string_view path) {
    return model::CheckHostPath(cfg, host, path);
  }
  static common::Result<std::shared_ptr<const model::Scene>> LoadScene(const model::ModelInfo& info) {
    return model::LoadScene(info);
  }

  // Profiles.
  profileSet* profilePanels(std::string_view p);
  bool SwitchProfile(std::string_view p);
  void rememberProfile();
  // Side by side: starts a peer in the other profile beside this window; the hint says how.
  void SplitWithPeer();
  std::string peerProfile() const;
  // The options a side-by-side peer is started with besides its profile.
  std::vector<std::string> peerForwarded() const;
  // The tool bar's profile buttons and the start-up picker.
  void drawProfileSwitch();
  void drawProfilePicker();
  void finishPick(std::string_view p);

  // Machine configuration dialog (administrators only).
  void OpenConfigDialog();
  void drawConfigDialog();
  // OK (closing) or Apply of the dialog's draft: true when the configuration was applied.
  bool configApply(bool closing);

  // Live link.
  void StartLive(const std::string& addr);
  void closeLive();
  void tickPanels();

  // Update check. setupUpdate runs once at start with the -update value ("off" in self-test
  // mode without -update) and never stops the start-up; tickUpdate runs once per frame.
  void setupUpdate(std::string_view flag, const version::Record& build = version::Current(),
                   const updateBuild& settings = builtUpdateSettings());
  void tickUpdate();
  void startUpdateCheck(bool openIfBusy);
  void startUpdateDownload();
  void requestInstall();
  void openUpdateDialog();
  std::string updateSummary() const;
  // The update dialog and the effect of its button id.
  void drawUpdateDialog();
  void updateButton(std::string_view id);

  // Start-up: keeps the window layer and gives the viewer its textures.
  void attachWindow(std::unique_ptr<ui::Backend> window);

  // One whole frame on the UI thread, and its parts.
  void Frame();
  // Tells the window layer when the next frame is due: at once while anything moves (jobs,
  // a model load, a banded upload, a job applied this frame, the self-test), else at the next
  // timer (caret blink, exit time, update check, live link polling).
  void wishNextFrame(bool applied);
  int settleFrames = 0;  // frames still wished after a job's result was applied
  void drawMenuBar(float x, float y, float w);
  // The menus; pad is the window padding their popups get (the bar's own is none).
  void menuItems(ImVec2 pad);
  // Widths of the tool bar's groups: profile switch, machine (administrator), model, load
  // status, login; drawn on the rows flowRows gives them.
  std::vector<float> toolbarGroups() const;
  void drawToolbar(float x, float y, float w, float h, const std::vector<int>& rows);
  void drawStatus(float x, float y, float w, float h);
  void drawCenterMessage();
  void drawAbout();
  void menuDo(menuAction a);
  // The texts the tool bar, status bar and centre show this frame.
  std::string machinePreview() const;
  std::string modelPreview() const;
  std::string loadStatus() const;
  statusTexts statusFields() const;
  std::string centerMessage() const;
  // Focus view flips and the viewer fits anew.
  void toggleFocus();
  // The page the viewer shows: the active page while a scene is loaded, else none.
  Panel* shownPanel() const;

  // Window.
  std::unique_ptr<ui::Backend> be;  // absent until start-up made the window layer

  // Configuration.
  std::optional<config::Config> Cfg;
  std::string CfgPath;  // empty: nothing is saved

  // Machine and models.
  int machineIdx = 0;
  std::string RefRoot;
  std::vector<model::ModelInfo> Models;
  int modelIdx = -1;

  // Scene; its identity tells apply steps whether their inputs are still current.
  std::shared_ptr<const model::Scene> Scene;
  // Counts model loads and unloads: a product variation replaces Scene but keeps the model, so
  // its results are current while this is unchanged.
  uint64_t sceneLoads = 0;
  bool loading = false;
  std::string loadErr, errKey;  // centre message without a scene: key and its {msg}

  // Light and display.
  core::LightSetting Light;
  int Display = 0;  // 0 red, 1 green, 2 blue, 3 RGB composite
  bool ShowMaterial = false;

  // Remade by attachWindow, so that its textures come from the window layer.
  std::unique_ptr<ui::Viewer> Viewer;

  // Pages.
  std::vector<Panel*> panels;     // visible to the role, registry order
  std::vector<Panel*> allPanels;  // the whole profile, hidden ones included
  std::vector<panelCtor> allCtors;
  int tab = 0;
  std::map<Profile, std::unique_ptr<profileSet>, std::less<>> sets;

  // Role and login.
  access::Role role = access::Role::None;
  Profile pendingProfile;
  bool pickProfile = false;
  bool loginOpen = false;
  std::string loginUser, loginPass, loginErr;  // loginErr holds a text key
  bool loginLocked = false;

  Profile profile;
  std::string theme, appliedTheme;
  bool focusView = false;
  chromeState chrome;

  // Hints and timings.
  std::string hint;
  double elapsedMs = 0;
  std::chrono::steady_clock::time_point start;
  int64_t frame = 0;
  double heapMB = 0;
  double frameRate = 0;  // the status bar's frames per second, while frames are drawn
  // Frames in a row without an idle wait before them (counted up to a run); a program starts
  // in a run.
  int backToBack = 1 << 20;
  int64_t figureFrames = 0;  // frames of such runs, for the heap figure
  std::map<std::string, std::vector<double>, std::less<>> timings;

  // Later subsystems.
  updateState update;
  std::unique_ptr<Selftest> selftest;
  std::chrono::nanoseconds exitAfter{0};
  configDialog cfgDlg;
  bool aboutOpen = false;
  // The menu bar title whose menu opened because the pointer came to rest on it while another
  // menu was open, and the title's rectangle: the click that follows there keeps the menu open.
  struct {
    unsigned id = 0;
    ImVec2 min, max;
  } menuRestOpened;
  bool viewerDrawn = false;  // the viewer had a width this frame
  float toolbarRight = 0;    // right end of the tool bar's last item this frame
  std::unique_ptr<liveLink> live;
  std::string liveAddr;
  peerOptions peerGiven;  // what start-up was given of the options a side-by-side peer takes over
  bool linkOn = false;
  std::unique_ptr<AlignFlow> align;
  std::unique_ptr<GoldenBoard> golden;

  // Declared last so that it goes first: the workers end before the rest of the object.
  app::Jobs Jobs;

 private:
  friend std::unique_ptr<App> NewApp(std::optional<config::Config>, std::string, std::string, Profile, Jobs::Mode);
  void rebuildVisible();
  void deactivateActive();
  void listModels();
};

// Sorts the page registry and builds the application in the profile, as administrator.
std::unique_ptr<App> NewApp(std::optional<config::Config> cfg, std::string cfgPath, std::string theme, Profile profile,
                            Jobs::Mode jobsMode = Jobs::Mode::Threaded);

}  // namespace quev::app
