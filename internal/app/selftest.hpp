// The self-test driver: the step record, the per-frame step machine, screenshots, metrics and the
// helpers every step family shares.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "ui/viewer.hpp"

namespace quev::app {

class Selftest;

// What a check gives: its metrics (also on failure) and an error text, empty when it passed.
struct checkResult {
  nlohmann::json metrics = nlohmann::json::object();
  std::string err;
};

// One scripted step.
struct selftestStep {
  std::string name;
  std::function<void(App&)> enter = {};  // on the step's first frame; optional
  std::string shot = {};                  // screenshot file name after the step; empty: none
  std::function<std::vector<ui::viewerInput>(Selftest&)> input = {};  // fed one entry a frame
  std::function<checkResult(Selftest&)> check = {};                   // once the step settled
};

inline constexpr std::chrono::seconds kSelftestLimit{300};
// A step settles after this many idle frames in a row, and never before its minimum.
inline constexpr int kSettleQuiet = 15;
inline constexpr int kSettleFrames = 20;
inline constexpr std::string_view kMetricsFile = "native-metrics.json";
// The administrator password of the self-test's login steps; read once and then unset.
inline constexpr const char* kAdminPasswordVar = "QUEV_SELFTEST_ADMIN_PASSWORD";

class Selftest {
 public:
  using Clock = std::chrono::steady_clock;

  Selftest(App& app, std::string outDir);

  // Once per frame after the frame's interface was built: advances the step machine.
  void Step();
  // After every rendered frame: takes the pending screenshot.
  void AfterRender();
  // The walk ended with failures (or its metrics could not be written): exit status 3.
  bool Failed() const { return finished && (!errors.empty() || writeFailed); }

  // Helpers of the step families.
  Panel* panel(std::string_view id) const;
  ImVec2 canvasCenter() const;

  App& a;
  std::string out;
  std::vector<selftestStep> steps;
  size_t idx = 0;
  int frames = 0;
  int quiet = 0;
  Clock::time_point stepStart{};
  Clock::time_point frameStart{};
  std::vector<double> frameMs;
  nlohmann::json results = nlohmann::json::object();
  std::vector<std::string> shots;
  std::vector<std::string> errors;
  std::string pendingShot;
  bool capturing = false;
  bool finished = false;
  Clock::time_point deadline;
  std::vector<ui::viewerInput> seq;
  size_t seqIdx = 0;
  // Parked by "teach-legacy" until the flow steps give them back.
  std::unique_ptr<AlignFlow> flow;
  std::unique_ptr<GoldenBoard> golden;
  // The administrator password of the login steps; none when the variable was unset or empty.
  std::optional<std::string> adminPassword;

  // Where finish writes; tests swap them.
  std::ostream* stdOut;
  std::ostream* errOut;
  bool writeFailed = false;
  std::string metricsText;  // what finish wrote

 private:
  void finish();
  void settle(Clock::time_point now);
};

// Builds the catalogue's steps for the App's profile (with "live" for a dialling teach App),
// binds the registered families' actions and reads the administrator password.
std::unique_ptr<Selftest> NewSelftest(App& a, std::string out);
// The same over a given list (tests): filtered by profile, nothing bound.
std::unique_ptr<Selftest> NewSelftest(App& a, std::string out, std::vector<selftestStep> steps);

// The synthetic input of one mouse drag: n + 4 hovered entries.
std::vector<ui::viewerInput> dragInput(int button, int n, float x, float y, float dx, float dy);
// The element at index floor((n-1)*p) of the sorted values; 0 for none.
double percentile(std::vector<double> values, double p);
double mean(const std::vector<double>& values);

// The metrics file's text: two-space indent, ascending keys, no final newline; non-finite
// numbers become "NaN", "+Inf" and "-Inf".
std::string encodeMetrics(const nlohmann::json& top);

// --- The catalogue (selftest_catalogue.cpp).

// Names of the steps only one profile walks; every other step runs in both.
extern std::set<std::string, std::less<>> studioOnlySteps;
extern std::set<std::string, std::less<>> teachOnlySteps;
// Package start-up: fills the two sets from the catalogue.
void initSelftestSteps();

struct catalogueRow {
  std::string_view name;
  std::string_view shot;  // empty: none
  std::string_view profiles;  // "teach", "studio" or "both"
  std::string_view family;    // the family that binds the step's actions
};
// All 132 steps in build order ("teach-legacy" placed before "teach-start"), plus "live".
const std::vector<catalogueRow>& selftestCatalogue();

// The bare steps (names and shots) of the catalogue, without "live".
std::vector<selftestStep> catalogueSteps();
// Puts s right before the first step named before, or at the end.
void insertBefore(std::vector<selftestStep>& list, selftestStep s, std::string_view before);
// Drops the other profile's steps, keeping the order.
void filterSteps(std::vector<selftestStep>& list, std::string_view profile);

// A step family: gives the steps it binds, by name, for one driver (its closures may keep state
// that lives as long as the driver). Registered at start-up; a step without one runs bare.
using selftestFamily = std::function<std::vector<selftestStep>(Selftest&)>;
void registerSelftestFamily(std::string_view family, selftestFamily build);
void clearSelftestFamilies();
// Replaces the actions of the list's steps by those the families give, keeping each shot.
void bindFamilies(Selftest& st, std::vector<selftestStep>& list);

}  // namespace quev::app
