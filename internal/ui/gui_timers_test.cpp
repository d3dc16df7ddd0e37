#include "ui/gui_timers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "ui/headless.hpp"

namespace quev::ui {
namespace {

// The caret of an active edit field wakes the loop at each turn of its blink, and nothing does
// once the field lets go; a held mouse button wants every frame.
TEST(GuiTimers, TheCaretBlinkAndAHeldButtonAskForFrames) {
  HeadlessContext ctx(400, 300);
  std::string text = "abc";
  bool focus = true;
  auto frame = [&](float dt) {
    double next = -2;
    ctx.Frame(
        [&] {
          ImGui::Begin("w");
          if (focus) ImGui::SetKeyboardFocusHere();
          focus = false;
          ImGui::InputText("##edit", text.data(), text.size() + 1);
          ImGui::End();
          next = NextGuiChange();
        },
        dt);
    return next;
  };
  frame(0.016f);
  // Shown for 0.8 s of each 1.2 s cycle, and 0.3 s longer after a key: the wish points at the
  // next turn.
  double t = 0.016;
  for (float dt : {0.1f, 0.5f, 0.3f, 0.2f, 0.45f}) {
    t += dt;
    const double next = frame(dt);
    ASSERT_GT(next, 0) << t;
    EXPECT_LE(next, 1.1 + 1e-3) << t;
  }
  // Clicked away: no field is active, nothing is due.
  ctx.MouseMove(390, 290);
  frame(0.016f);
  ctx.MouseButton(0, true);
  EXPECT_EQ(frame(0.016f), 0) << "a held button";
  ctx.MouseButton(0, false);
  frame(0.016f);
  EXPECT_EQ(frame(0.016f), -1);
}

}  // namespace
}  // namespace quev::ui
