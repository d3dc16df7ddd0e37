// The update tests' fakes: a client that answers from a script, a recording installer hand-off,
// a program folder of the test's own and a clock the test moves.
#pragma once

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture_test.hpp"
#include "app/update_state.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::testing {

inline constexpr version::Record kRelease{"0.1.16", "116"};

inline updater::Update Release(int64_t code, std::string name, int64_t size = 98'304, std::string notes = "Faster.",
                               bool mandatory = false) {
  updater::Update u;
  u.App = "quev-teach";
  u.Platform = "linux-x64";
  u.Channel = "stable";
  u.VersionCode = code;
  u.VersionName = std::move(name);
  u.File = "quev-teach-" + std::to_string(code) + ".zip";
  u.Size = size;
  u.SHA256 = std::string(64, 'a');
  u.Notes = std::move(notes);
  u.Mandatory = mandatory;
  return u;
}

// Answers each check with the next scripted answer (the last one repeats); a download writes
// the package's bytes at dst after reporting progress, or fails with dlFail.
struct ScriptedClient : updateClient {
  mutable std::deque<common::Result<updater::Update>> answers;
  mutable int checks = 0;
  mutable std::vector<std::string> downloads;  // the targets, in order
  std::string dlFail;
  std::function<void()> during;  // called inside the download, after the progress
  int64_t half = -1;             // progress reported first: this many bytes

  common::Result<updater::Update> Check(const common::Context&, int64_t) const override {
    ++checks;
    auto a = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return a;
  }
  common::Status Download(const common::Context&, const updater::Update& u, const std::filesystem::path& dst,
                          const updater::Progress& progress) const override {
    downloads.push_back(dst.string());
    progress(half >= 0 ? half : u.Size, u.Size);
    if (during) during();
    if (!dlFail.empty()) return common::Fail(common::Error(dlFail));
    std::filesystem::create_directories(dst.parent_path());
    std::ofstream(dst, std::ios::binary) << std::string(size_t(u.Size), 'p');
    return {};
  }
};

// Records the packages handed over; fails with fail, and first removes the file when remove.
struct HandOffRecord {
  std::vector<std::string> calls;  // "launch <path> <size> <sha>" or "portable ..."
  std::string fail;
  bool remove = false;
  bool portable = false;
};

// On the plain application fixture, or on the dialog fixture.
template <class Base>
class UpdateTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ::unsetenv("QUEV_UPDATE_URL");
    ::unsetenv("QUEV_UPDATE_KEYS");
    client = std::make_shared<ScriptedClient>();
    client->answers.push_back(common::Fail(updater::ErrNoUpdate));
    auto rec = [this](const char* what) {
      return [this, what](const installPackage& p) -> common::Status {
        hand.calls.push_back(std::string(what) + " " + p.path.string() + " " + std::to_string(p.size) + " " + p.sha256);
        if (hand.remove) std::filesystem::remove(p.path);
        if (!hand.fail.empty()) return common::Fail(common::Error(hand.fail));
        return {};
      };
    };
    setUpdateHandOff({[this]() -> common::Result<std::filesystem::path> { return dir.path(); },
                      [this] { return hand.portable; }, rec("launch"), rec("portable")});
  }
  void TearDown() override {
    ::unsetenv("QUEV_UPDATE_URL");
    ::unsetenv("QUEV_UPDATE_KEYS");
    setUpdateClientMaker({});
    setUpdateHandOff({});
    Base::TearDown();
  }

  // The sample application with updates on, the scripted client and the test's clock.
  App& Start(const std::string& lang = "en") {
    setUpdateClientMaker([this](const updater::Config&) -> common::Result<std::shared_ptr<const updateClient>> {
      return client;
    });
    App& a = this->MakeSample();
    SetLang(lang);
    a.update.clock = [this] { return now; };
    a.setupUpdate("https://u.example/release", kRelease, {"", "", false});
    return a;
  }

  // Moves the clock to the next planned check and lets it run and apply.
  void NextCheck() {
    now = this->app->update.nextCheck;
    this->app->tickUpdate();
    this->Poll();
  }

  updateState::Clock::time_point now = updateState::Clock::time_point{} + std::chrono::hours(1000);
  std::shared_ptr<ScriptedClient> client;
  HandOffRecord hand;
  common::TempDir dir{"quev-update"};
};
using UpdateTest = UpdateTestOn<AppTest>;

}  // namespace quev::app::testing
