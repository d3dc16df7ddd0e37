// Whole frames without a window: the application drawn in a headless GUI context on the fake
// window layer, for tests and benchmarks.
#pragma once

#include <functional>

#include "app/app.hpp"
#include "ui/fake_backend.hpp"
#include "ui/headless.hpp"

namespace quev::app {

// The fake window layer whose Run draws each frame in a headless GUI context of its own.
class headlessWindow : public ui::FakeBackend {
 public:
  explicit headlessWindow(float width = 1600, float height = 1000, const std::function<void()>& fonts = {});
  void Run(const std::function<void()>& frame) override;
  ui::HeadlessContext& Context() { return ctx_; }

 private:
  ui::HeadlessContext ctx_;
};

class headlessFrames {
 public:
  // Attaches a fake window layer to a (replacing its viewer); fonts as for the headless context.
  headlessFrames(App& a, float width = 1600, float height = 1000, const std::function<void()>& fonts = {});

  // One frame of the loop; returns its draw data.
  ImDrawData* Frame(float dt = 1.0f / 60.0f);
  // Runs frames until the jobs are idle and no model is loading, at most max frames.
  void Settle(int max = 2000);

  ui::HeadlessContext& Context() { return ctx_; }
  ui::FakeBackend& Window() { return *fake_; }

 private:
  App& app_;
  ui::HeadlessContext ctx_;
  ui::FakeBackend* fake_ = nullptr;  // owned by the application
};

}  // namespace quev::app
