// The headless frame driver.
#include "app/frame_driver.hpp"

#include <chrono>
#include <memory>
#include <thread>

#include "app/run.hpp"

namespace quev::app {

headlessWindow::headlessWindow(float width, float height, const std::function<void()>& fonts)
    : ctx_(width, height, fonts) {
  window = ui::WindowRect{0, 0, int(width), int(height)};
}

void headlessWindow::Run(const std::function<void()>& frame) {
  ImGui::SetCurrentContext(ctx_.Context());
  for (int i = 0; i < maxFrames && !closeRequested; ++i) {
    ctx_.NewFrame();
    redrawWithin = -1;
    frame();
    ctx_.Render();
    ++frames;
    if (afterRender) afterRender();
  }
}

headlessFrames::headlessFrames(App& a, float width, float height, const std::function<void()>& fonts)
    : app_(a), ctx_(width, height, fonts) {
  auto fake = std::make_unique<ui::FakeBackend>();
  fake->window = ui::WindowRect{0, 0, int(width), int(height)};
  fake_ = fake.get();
  app_.attachWindow(std::move(fake));
}

ImDrawData* headlessFrames::Frame(float dt) {
  ctx_.NewFrame(dt);
  fake_->redrawWithin = -1;
  loop(app_);
  return ctx_.Render();
}

void headlessFrames::Settle(int max) {
  for (int i = 0; i < max && (app_.loading || app_.Jobs.AnyBusy()); ++i) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Frame();
}

}  // namespace quev::app
