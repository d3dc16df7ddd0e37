// The self-test step machine: one step a frame, settling in frames, screenshots after the frame.
#include "app/selftest.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <numeric>

#include "app/capture.hpp"
#include "app/profile.hpp"
#include "common/format.hpp"

namespace quev::app {

namespace {

// The screenshots' paths in the metrics are absolute; a folder that cannot be resolved stays as given.
std::string absoluteDir(std::string dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  return ec ? dir : p.lexically_normal().string();
}

}  // namespace

Selftest::Selftest(App& app, std::string outDir)
    : a(app),
      out(absoluteDir(std::move(outDir))),
      deadline(Clock::now() + kSelftestLimit),
      stdOut(&std::cout),
      errOut(&std::cerr) {}

Panel* Selftest::panel(std::string_view id) const {
  for (Panel* p : a.panels)
    if (p->ID() == id) return p;
  return nullptr;
}

ImVec2 Selftest::canvasCenter() const {
  if (!a.Viewer) return {0, 0};
  const auto c = a.Viewer->Canvas();
  return {c.Origin.x + c.Size.x / 2, c.Origin.y + c.Size.y / 2};
}

namespace {

double msBetween(Selftest::Clock::time_point from, Selftest::Clock::time_point to) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1000.0;
}

}  // namespace

void Selftest::Step() {
  if (finished || !pendingShot.empty() || capturing) return;
  const Clock::time_point now = Clock::now();
  if (frameStart != Clock::time_point{}) frameMs.push_back(msBetween(frameStart, now));
  frameStart = now;
  if (now > deadline) {
    errors.push_back("timeout in step " + (idx < steps.size() ? steps[idx].name : std::string()));
    finish();
    return;
  }
  if (idx >= steps.size()) {
    finish();
    return;
  }
  selftestStep& s = steps[idx];
  if (frames == 0) {
    stepStart = now;
    frameMs.clear();
    if (s.enter) s.enter(a);
    seq.clear();
    seqIdx = 0;
    if (s.input) seq = s.input(*this);
  }
  ++frames;
  if (seqIdx < seq.size()) {
    if (a.Viewer) a.Viewer->Inject(seq[seqIdx]);
    ++seqIdx;
    quiet = 0;
    return;
  }
  if (s.name == "load" && !a.Scene) {
    if (a.loadErr.empty() || a.loading) return;
    errors.push_back(a.errKey == "msg.noModels" ? "no models on machine " + common::Quote(a.loadErr) : a.loadErr);
    finish();
    return;
  }
  if (a.Jobs.AnyBusy() || a.loading) {
    quiet = 0;
    return;
  }
  ++quiet;
  if (quiet < kSettleQuiet || frames < kSettleFrames) return;
  settle(now);
  ++idx;
  frames = 0;
  quiet = 0;
  if (idx < steps.size() || !pendingShot.empty()) return;
  finish();
}

void Selftest::settle(Clock::time_point now) {
  const selftestStep& s = steps[idx];
  nlohmann::json r = nlohmann::json::object();
  r["settleMs"] = msBetween(stepStart, now);
  r["frames"] = frames;
  r["frameMeanMs"] = mean(frameMs);
  r["frameP95Ms"] = percentile(frameMs, 0.95);
  r["viewerHasImg"] = a.Viewer && a.Viewer->HasImage();
  if (s.check) {
    checkResult c;
    try {
      c = s.check(*this);
    } catch (const std::exception& e) {
      c.err = e.what();
    }
    if (!c.err.empty()) errors.push_back(s.name + ": " + c.err);
    r["pass"] = c.err.empty();
    if (c.metrics.is_object())
      for (const auto& [k, v] : c.metrics.items()) r[k] = v;
  }
  results[s.name] = std::move(r);
  if (!s.shot.empty()) pendingShot = (std::filesystem::path(out) / s.shot).string();
}

void Selftest::AfterRender() {
  if (pendingShot.empty() || capturing) return;
  capturing = true;
  common::Status r = a.be ? captureWindow(*a.be, WindowTitle(a.profile), pendingShot)
                          : common::Status(common::Fail(common::Error("no window")));
  if (r) {
    shots.push_back(pendingShot);
  } else {
    errors.push_back(std::filesystem::path(pendingShot).filename().string() + ": " + r.error().Message());
  }
  capturing = false;
  pendingShot.clear();
  if (idx >= steps.size() && !finished) finish();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto i = static_cast<size_t>(static_cast<double>(values.size() - 1) * p);
  return values[std::min(i, values.size() - 1)];
}

double mean(const std::vector<double>& values) {
  if (values.empty()) return 0;
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::vector<ui::viewerInput> dragInput(int button, int n, float x, float y, float dx, float dy) {
  std::vector<ui::viewerInput> v;
  const auto at = [](float px, float py) {
    ui::viewerInput in;
    in.mouse = {px, py};
    in.hovered = true;
    return in;
  };
  v.push_back(at(x, y));
  ui::viewerInput press = at(x, y);
  press.clicked[button] = press.down[button] = true;
  v.push_back(press);
  const float fn = static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    const float fi = static_cast<float>(i);
    ui::viewerInput m = at(x + dx * fi / fn, y + dy * fi / fn);
    m.delta = {dx / fn, dy / fn};
    m.down[button] = true;
    v.push_back(m);
  }
  ui::viewerInput rel = at(x + dx, y + dy);
  rel.released[button] = true;
  v.push_back(rel);
  v.push_back(at(x + dx, y + dy));
  return v;
}

std::unique_ptr<Selftest> NewSelftest(App& a, std::string out, std::vector<selftestStep> steps) {
  auto st = std::make_unique<Selftest>(a, std::move(out));
  filterSteps(steps, a.profile);
  st->steps = std::move(steps);
  return st;
}

}  // namespace quev::app
