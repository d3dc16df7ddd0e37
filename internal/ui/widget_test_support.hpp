// Shared fixture of the widget tests: one page window over a headless context at u = 1.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "imgui.h"
#include "ui/headless.hpp"
#include "ui/labels.hpp"
#include "ui/sliders.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::ui::test {

// The tests' look while it lives: font size 13 (one unit is one pixel, the size of the built-in
// font) and the light theme; the font size before it comes back afterwards.
class TestLook {
 public:
  TestLook() : saved_(uiFontSize) {
    uiFontSize = 13;
    ApplyTheme("light");
  }
  ~TestLook() { uiFontSize = saved_; }
  TestLook(const TestLook&) = delete;
  TestLook& operator=(const TestLook&) = delete;

 private:
  float saved_;
};

class WidgetTest : public ::testing::Test {
 protected:
  static constexpr float W = 600, H = 400;

  void SetUp() override {
    look_.emplace();
    ImGui::GetStyle().AntiAliasedLines = false;
    sliderEditing.clear();
    groupInset = 0;
  }
  void TearDown() override {
    look_.reset();
    sliderEditing.clear();
  }

  // One frame of dt seconds with body inside a borderless window that covers the display.
  ImDrawData* Run(const std::function<void()>& body, float dt = 1.0f / 60.0f) {
    auto page = [&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(pageW, H));
      ImGui::Begin("page", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
      body();
      ImGui::End();
    };
    return ctx.Frame(page, dt);
  }

  // Press at (x, y), then release: three frames.
  void Click(float x, float y, const std::function<void()>& body) {
    ctx.Click(x, y, [&] { Run(body); });
  }

  void Type(const char* text, const std::function<void()>& body) {
    ctx.Type(text, [&] { Run(body); });
  }

  // Down for one frame, up for the next.
  void Press(int glfwKey, const std::function<void()>& body) {
    ctx.Press(glfwKey, [&] { Run(body); });
  }

  HeadlessContext ctx{W, H};
  float pageW = W;  // the page window's width

 private:
  std::optional<TestLook> look_;
};

}  // namespace quev::ui::test
