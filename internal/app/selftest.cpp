// The self-test walk: profile filter, one step a frame, screenshots after the frame is rendered.
#include "app/selftest.hpp"

#include <filesystem>

#include "app/capture.hpp"
#include "app/profile.hpp"

namespace quev::app {

std::set<std::string, std::less<>> studioOnlySteps;
std::set<std::string, std::less<>> teachOnlySteps;

void initSelftestSteps() {
  studioOnlySteps.clear();
  teachOnlySteps.clear();
}

std::vector<selftestStep> selftestCatalogue() { return {}; }

SelftestDriver::SelftestDriver(App& a, std::string out, std::vector<selftestStep> steps)
    : a_(a), out_(std::move(out)), steps_(std::move(steps)), deadline_(Clock::now() + kSelftestLimit) {}

void SelftestDriver::Step() {
  if (finished_ || !pendingShot_.empty() || capturing_) return;
  if (Clock::now() > deadline_) {
    errors_.push_back("timeout in step " + (idx_ < steps_.size() ? steps_[idx_].name : std::string("end")));
    finish();
    return;
  }
  if (idx_ < steps_.size()) {
    const selftestStep& s = steps_[idx_++];
    if (s.enter) s.enter(a_);
    if (!s.shot.empty()) pendingShot_ = (std::filesystem::path(out_) / s.shot).string();
  }
  if (idx_ >= steps_.size() && pendingShot_.empty()) finish();
}

void SelftestDriver::AfterRender() {
  if (pendingShot_.empty() || capturing_) return;
  capturing_ = true;
  common::Status r = a_.be ? captureWindow(*a_.be, WindowTitle(a_.profile), pendingShot_)
                           : common::Status(common::Fail(common::Error("no window")));
  if (r) {
    shots_.push_back(pendingShot_);
  } else {
    errors_.push_back(std::filesystem::path(pendingShot_).filename().string() + ": " + r.error().Message());
  }
  capturing_ = false;
  pendingShot_.clear();
  if (idx_ >= steps_.size() && !finished_) finish();
}

void SelftestDriver::finish() {
  finished_ = true;
  if (a_.be) a_.be->RequestClose();
}

std::unique_ptr<SelftestDriver> NewSelftest(App& a, std::string out) {
  return NewSelftest(a, std::move(out), selftestCatalogue());
}

std::unique_ptr<SelftestDriver> NewSelftest(App& a, std::string out, std::vector<selftestStep> steps) {
  const auto& other = a.profile == kStudio ? teachOnlySteps : studioOnlySteps;
  std::erase_if(steps, [&other](const selftestStep& s) { return other.contains(s.name); });
  return std::make_unique<SelftestDriver>(a, std::move(out), std::move(steps));
}

}  // namespace quev::app
