// A tiny sample machine, recording pages and a synchronous application for the shell's tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/login.hpp"
#include "app/app.hpp"
#include "app/package.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "refgen.hpp"

namespace quev::app::testing {

inline constexpr const char* kAdminPassword = "s3cret";

// Written once per test program and size; tests that remove files make their own copy.
template <mkref::Size S>
const std::string& SampleMachineOf() {
  static common::TempDir dir("quev-app");
  static const std::string root = [] {
    mkref::Options opt;
    opt.Out = dir.path().string();
    opt.size = S;
    if (!mkref::Generate(opt)) std::abort();
    return dir.path().string();
  }();
  return root;
}

inline const std::string& SampleMachine() { return SampleMachineOf<mkref::Size::Tiny>(); }

// Counts the shell's calls.
struct Calls {
  int activate = 0, deactivate = 0, modelLoaded = 0, lightChanged = 0, tick = 0;
};

class RecordingPanel : public Panel, public Ticker {
 public:
  RecordingPanel(std::string id) : id_(std::move(id)) {}
  void Activate() override { ++calls.activate; }
  void Deactivate() override { ++calls.deactivate; }
  void DrawLeft() override {}
  void DrawRight() override {}
  std::string Hover(int, int) override { return {}; }
  std::string ID() const override { return id_; }
  void LightChanged() override { ++calls.lightChanged; }
  void ModelLoaded() override { ++calls.modelLoaded; }
  void Overlay(ui::Overlay&) override {}
  bool Pointer(const ui::PointerEvent&) override { return false; }
  void Selftest() override {}
  std::string Title() override { return id_; }
  void Tick() override { ++calls.tick; }
  Calls calls;

 private:
  std::string id_;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    SetLang("zh");
    // teach: "a" for administrators, "both" for operators and administrators; studio: "s".
    auto page = [](const char* id) {
      return [id](App&) -> std::unique_ptr<Panel> { return std::make_unique<RecordingPanel>(id); };
    };
    registerPanel(1, page("a"), {Profile(kTeach)});
    registerPanelFor(2, page("both"), {Profile(kTeach)}, {access::Role::Operator, access::Role::Admin});
    registerPanel(0, page("s"), {Profile(kStudio)});
    access::Credentials creds;
    creds.Admin = common::Sha256(kAdminPassword);
    creds.Operator = common::Sha256("");
    access::InstallCredentials(creds);
  }
  void TearDown() override {
    app.reset();
    initPackage();
  }

  App& Make(std::optional<config::Config> cfg, const std::string& profile = "teach", std::string cfgPath = "") {
    app = NewApp(std::move(cfg), std::move(cfgPath), "light", profile, Jobs::Mode::Synchronous);
    return *app;
  }
  App& MakeSample(const std::string& profile = "teach") { return Make(config::Default(SampleMachine()), profile); }

  RecordingPanel& Page(const std::string& id) { return *static_cast<RecordingPanel*>(app->panelByID(id)); }

  std::vector<std::string> Visible() const {
    std::vector<std::string> ids;
    for (Panel* p : app->panels) ids.push_back(p->ID());
    return ids;
  }

  // Applies what the synchronous runner finished; returns the keys.
  std::vector<std::string> Poll() {
    std::vector<std::string> keys;
    for (const auto& t : app->Jobs.Poll()) keys.push_back(t.Key);
    return keys;
  }

  std::unique_ptr<App> app;
};

}  // namespace quev::app::testing
