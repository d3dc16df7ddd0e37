// Start-up, command line and frame loop of the window programs.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "common/error.hpp"
#include "common/flags.hpp"
#include "ui/backend.hpp"

namespace quev::app {

// Longest password line read from standard input for "-login user:-".
inline constexpr size_t kMaxPasswordLine = 1024;

struct runOptions {
  std::string config, machine, ref, theme, lang, model;
  bool selftest = false;
  std::string out;
  std::chrono::nanoseconds exitAfter{0};
  double fontSize = 16;
  std::string link;
  bool chrome = true, nativeFrame = false;
  std::string login, update, profile;
  bool splitPeer = false;
};

// Defines the options on set, in their order, bound to o.
void defineOptions(common::FlagSet& set, runOptions& o);

// What start-up talks to: the standard streams and the password file step.
struct startIO {
  std::istream* in = nullptr;
  std::ostream* err = nullptr;
  // Installs the credentials; an error is written as a warning and start-up goes on.
  std::function<common::Status()> installPasswords;
  // Makes the window layer; nullptr takes the GLFW one.
  std::function<common::Result<std::unique_ptr<ui::Backend>>(int w, int h, const std::string& title, bool decorated)>
      makeWindow;
};

// The application after the window-less steps of start-up, or the exit code that ends them.
struct prepared {
  std::unique_ptr<App> app;
  runOptions opts;
  int exitCode = 0;  // meaningful without app
};

// Steps up to the window: options, configuration, theme, language, profile, the application,
// the update check, the role, the live link and the self-test driver.
prepared prepareStart(std::string_view own, std::span<const std::string> args, const startIO& io);

// The rest: window, hooks, first model, side by side, the frame loop and the exit steps.
// The self-test walk ended with failures, or its metrics could not be written.
inline constexpr int kExitSelftestFailed = 3;
int runWindow(prepared& p, std::string_view own, const startIO& io);

// The whole run with the program's own profile; the exit code of the process.
int runProfile(std::string_view own, std::span<const std::string> args, const startIO& io);

// The starting role. Returns an exit code when start-up must stop.
std::optional<int> startRole(const common::FlagSet& set, const std::string& login, bool selftest, App& app,
                             std::string_view profile, std::istream& in, std::ostream& err);

// The password behind "user:" for -login: "-" reads the first line of in (a line feed ends it,
// a carriage return before it is dropped); no value when the input ends before any character
// or the line is longer than kMaxPasswordLine.
std::optional<std::string> loginPassword(std::string_view value, std::istream& in);

// The index of the model whose ID equals id exactly, else 0.
int firstModel(const std::vector<model::ModelInfo>& models, std::string_view id);

// One frame of the loop, as the window layer calls it.
void loop(App& app);

// Close on every page of the current profile's page list that has it.
void closePanels(App& app);

// The program entries: main's arguments without the program name.
int RunStudio(std::span<const std::string> args);
int Run(std::span<const std::string> args);

}  // namespace quev::app
