// The self-test driver as far as the shell needs it: the step list, the per-frame walk and screenshots.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace quev::app {

// Names of the steps only one profile walks; every other step runs in both.
extern std::set<std::string, std::less<>> studioOnlySteps;
extern std::set<std::string, std::less<>> teachOnlySteps;
// Package start-up: fills the two sets (empty until the walk's steps join).
void initSelftestSteps();

// One scripted step.
struct selftestStep {
  std::string name;
  std::function<void(App&)> enter = {};  // on the step's first frame; optional
  std::string shot = {};                  // screenshot file name after the step; empty: none
};

// The ordered steps of the walk, before the profile filter.
std::vector<selftestStep> selftestCatalogue();

inline constexpr std::chrono::seconds kSelftestLimit{300};

class SelftestDriver final : public Selftest {
 public:
  using Clock = std::chrono::steady_clock;

  SelftestDriver(App& a, std::string out, std::vector<selftestStep> steps);

  // Once per frame after the frame was built: the next step, or the end of the walk.
  void Step() override;
  // After every rendered frame: takes the pending screenshot of the own window.
  void AfterRender() override;

  const std::vector<selftestStep>& Steps() const { return steps_; }
  const std::vector<std::string>& Shots() const { return shots_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  bool Finished() const { return finished_; }
  Clock::time_point Deadline() const { return deadline_; }
  void SetDeadline(Clock::time_point t) { deadline_ = t; }

 private:
  void finish();

  App& a_;
  std::string out_;
  std::vector<selftestStep> steps_;
  size_t idx_ = 0;
  std::vector<std::string> shots_, errors_;
  std::string pendingShot_;
  bool capturing_ = false;
  bool finished_ = false;
  Clock::time_point deadline_;
};

// The driver over the catalogue without the other profile's steps, 300 s to run.
std::unique_ptr<SelftestDriver> NewSelftest(App& a, std::string out);
std::unique_ptr<SelftestDriver> NewSelftest(App& a, std::string out, std::vector<selftestStep> steps);

}  // namespace quev::app
