// The shell's dialog tests: the sample application with a recording window layer, drawn in a
// headless GUI context at u = 1 on a 1600 x 1000 display.
#pragma once

#include <GLFW/glfw3.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app_fixture_test.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/fake_backend.hpp"
#include "ui/headless.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::testing {

class DialogTest : public AppTest {
 protected:
  static constexpr float kW = 1600, kH = 1000;

  void SetUp() override {
    AppTest::SetUp();
    look_.emplace();
    ImGui::GetStyle().AntiAliasedLines = false;
  }
  void TearDown() override {
    AppTest::TearDown();
    look_.reset();
  }

  // The application with a recording window layer.
  ui::FakeBackend& Attach(App& a) {
    auto fake = std::make_unique<ui::FakeBackend>();
    ui::FakeBackend& f = *fake;
    a.attachWindow(std::move(fake));
    return f;
  }

  ImDrawData* Frame(const std::function<void()>& body) { return ctx.Frame(body); }

  // Press at (x, y), then release: three frames.
  void Click(float x, float y, const std::function<void()>& body) {
    ctx.Click(x, y, [&] { Frame(body); });
  }

  // A key down for one frame, up for the next.
  void Press(int glfwKey, const std::function<void()>& body) {
    ctx.Press(glfwKey, [&] { Frame(body); });
  }

  void Type(std::string_view text, const std::function<void()>& body) {
    ctx.Type(text, [&] { Frame(body); });
  }

  // Whether the modal window of that name is open.
  static bool ModalOpen(std::string_view name) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiPopupData& p : g.OpenPopupStack)
      if (p.Window && p.Window->Name == name) return true;
    return false;
  }

  // The top-left corner and size of a window drawn in the last frame.
  static ImRect WindowRect(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (w == nullptr) return ImRect();
    return ImRect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
  }

  // How many glyphs the frame drew in the colour.
  static int Glyphs(const ImDrawData& dd, const ImVec4& col) {
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(col);
    int n = 0;
    for (const ui::GlyphQuad& q : ui::TextQuads(dd)) n += q.Col == packed;
    return n;
  }

  ui::HeadlessContext ctx{kW, kH};

 private:
  std::optional<ui::test::TestLook> look_;
};

}  // namespace quev::app::testing
