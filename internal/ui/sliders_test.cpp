// Sliders driven by synthetic mouse and keys: drags, rounding, edit mode and its exits.
#include "ui/sliders.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ui/buttons.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::ui {
namespace {

using test::WidgetTest;

// The trackbar of the slider drawn last: left from the label column, right from the read-out
// (or field) that follows it on the line.
struct Track {
  float left = 0, right = 0, y = 0;
  float X(double pos) const { return left + sc(5.5f) + float(pos * (right - left - sc(11))); }
};

Track lastTrack() {
  Track t;
  t.left = ImGui::GetWindowPos().x + labelWidth();
  t.right = ImGui::GetItemRectMin().x - ImGui::GetStyle().ItemSpacing.x;
  t.y = ImGui::GetItemRectMin().y + ImGui::GetFrameHeight() * 0.5f;
  return t;
}

// The library floors mouse positions, so the page is as wide as gives a trackbar travel of
// 410 px: positions 0.25 and 0.75 then fall on whole pixels.
class SliderTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    pageW = 603;
  }
  // Presses at position from on the track, holds, moves to position to (which may lie off the
  // track), holds, releases; counts reported changes.
  void Drag(double from, double to, const std::function<bool()>& slider) {
    auto body = [&] {
      if (slider()) ++changes;
      track = lastTrack();
    };
    Run(body);
    Run(body);
    ctx.MouseMove(track.X(from), track.y);
    Run(body);
    ctx.MouseButton(0, true);
    Run(body);
    Run(body);
    ctx.MouseMove(track.X(to), track.y);
    Run(body);
    Run(body);
    ctx.MouseButton(0, false);
    Run(body);
  }
  void Drag(double pos, const std::function<bool()>& slider) { Drag(pos, pos, slider); }
  int changes = 0;
  Track track;
};

TEST_F(SliderTest, IntegerDragRoundsHalfAwayFromZero) {
  const struct {
    int min, max, start;
    double press, release;
    int want, changes;
  } cases[] = {
      {0, 10, 5, 0.25, 0.25, 3, 1}, {-10, 0, -5, 0.75, 0.75, -3, 1}, {0, 10, 3, 0.25, 0.25, 3, 0},
      {0, 10, 0, 0.75, 1.2, 10, 2}, {0, 10, 5, 0.25, -0.5, 0, 2},    {4, 4, 7, 0.25, 0.75, 4, 1},
      {4, 4, 4, 0.75, 0.75, 4, 0},  {10, 0, 3, 0.25, 0.25, 8, 1},
  };
  for (const auto& c : cases) {
    int v = c.start;
    changes = 0;
    Drag(c.press, c.release, [&] { return SliderInt("Level", "lv", v, c.min, c.max); });
    EXPECT_EQ(v, c.want) << c.min << ".." << c.max << " to " << c.release;
    EXPECT_EQ(changes, c.changes) << c.min << ".." << c.max << " to " << c.release;
  }
}

TEST_F(SliderTest, ThumbSitsAtTheLeftWhenThePositionIsUndefined) {
  const struct {
    const char* name;
    double value, min, max;
    bool atLeft;
  } cases[] = {
      {"min = max", 5, 5, 5, true},
      {"NaN value", std::nan(""), 0, 10, true},
      {"min > max", 3, 10, 0, true},
      {"middle", 5, 0, 10, false},
  };
  for (const auto& c : cases) {
    double v = c.value;
    bool changed = false;
    auto body = [&] {
      changed |= SliderF64("Gain", "g", v, c.min, c.max);
      track = lastTrack();
    };
    ctx.MouseMove(-50, -50);
    Run(body);
    PixelGrid g = Rasterize(*Run(body), int(W), int(H));
    const float thumbTop = std::floor(track.y - std::min(ImGui::GetFrameHeight(), sc(22)) * 0.5f);
    EXPECT_EQ(g.At(int(track.left), int(thumbTop)) == themePalette.highlight, c.atLeft) << c.name;
    EXPECT_FALSE(changed) << c.name;  // nothing written back without a move
    EXPECT_EQ(std::isnan(v), std::isnan(c.value)) << c.name;
  }
}

TEST_F(SliderTest, HeldThumbThatDoesNotMoveReportsNoChange) {
  // The press moves the thumb to the mouse once; held frames and a second press on the same
  // spot report nothing.
  double v = 1;
  Drag(0.75, [&] { return SliderF64("Gain", "g", v, 0, 10, "%.1f"); });
  EXPECT_EQ(v, 7.5);
  EXPECT_EQ(changes, 1);
  Drag(0.75, [&] { return SliderF64("Gain", "g", v, 0, 10, "%.1f"); });
  EXPECT_EQ(changes, 1);
  // A NaN value is written only once the user moves the thumb.
  v = std::nan("");
  changes = 0;
  Drag(0.25, [&] { return SliderF64("Gain", "g", v, 0, 10); });
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(changes, 1);
}

class EditModeTest : public SliderTest {
 protected:
  // Ctrl + click on the trackbar of a 0..255 slider starting at 128.
  void Enter() {
    Run(body);
    Run(body);
    ctx.Mods(true, false);
    ctx.MouseMove(track.X(0.9), track.y);
    Run(body);
    ctx.MouseButton(0, true);
    Run(body);
    ctx.MouseButton(0, false);
    ctx.Mods(false, false);
    Run(body);
    Run(body);
  }
  int v = 128;
  bool other = false;
  ImVec2 otherAt;
  std::function<void()> body = [this] {
    if (SliderInt("Level", "lv", v, 0, 255)) ++changes;
    track = lastTrack();
    other |= Button("Other", "other");
    otherAt = ImGui::GetItemRectMin();
  };
};

TEST_F(EditModeTest, CtrlClickTurnsTheTrackbarIntoAField) {
  Enter();
  EXPECT_EQ(v, 128);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(sliderEditing.contains("lv"));
  Type("999", body);
  EXPECT_EQ(v, 128);  // only Enter applies
  Press(GLFW_KEY_ENTER, body);
  EXPECT_EQ(v, 255);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(sliderEditing.contains("lv"));
  // The field starts with its whole text selected, so typing replaces it.
  Enter();
  Type("17", body);
  Press(GLFW_KEY_ENTER, body);
  EXPECT_EQ(v, 17);
  EXPECT_EQ(changes, 2);
}

TEST_F(EditModeTest, ExitsKeepTheOldValue) {
  const struct {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"escape", [this] { Press(GLFW_KEY_ESCAPE, body); }},
      {"click on empty space", [this] { Click(W - 20, H - 20, body); }},
      {"click on another control", [this] { Click(otherAt.x + 5, otherAt.y + 5, body); }},
  };
  for (const auto& c : cases) {
    v = 128;
    changes = 0;
    Enter();
    ASSERT_TRUE(sliderEditing.contains("lv")) << c.name;
    Type("17", body);
    c.leave();
    EXPECT_FALSE(sliderEditing.contains("lv")) << c.name;
    EXPECT_EQ(v, 128) << c.name;
    EXPECT_EQ(changes, 0) << c.name;
  }
}

TEST_F(EditModeTest, TextThatDoesNotParseLeavesTheValue) {
  Enter();
  Press(GLFW_KEY_BACKSPACE, body);
  Type("1e", body);
  Press(GLFW_KEY_ENTER, body);
  EXPECT_EQ(v, 128);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(sliderEditing.contains("lv"));
}

TEST_F(SliderTest, SliderInputFieldAppliesWhenLeft) {
  int v = 10, next = 0;
  bool other = false;
  ImVec2 field, otherAt;
  auto body = [&] {
    if (SliderInputInt("Level", "lv", v, 0, 255)) ++changes;
    field = ImGui::GetItemRectMin();
    SliderInputInt("Next", "next", next, 0, 255);  // where Tab goes
    other |= Button("Other", "other");
    otherAt = ImGui::GetItemRectMin();
  };
  const struct {
    const char* name;
    const char* keys;  // one keystroke a frame
    std::function<void()> leave;
    int want;
  } cases[] = {
      {"enter", "125", [&] { Press(GLFW_KEY_ENTER, body); }, 125},
      {"tab", "125", [&] { Press(GLFW_KEY_TAB, body); }, 125},
      {"click elsewhere", "125", [&] { Click(otherAt.x + 5, otherAt.y + 5, body); }, 125},
      {"escape", "125", [&] { Press(GLFW_KEY_ESCAPE, body); }, 10},
      {"clamped", "300", [&] { Press(GLFW_KEY_ENTER, body); }, 255},
      {"not a number", "x", [&] { Press(GLFW_KEY_ENTER, body); }, 10},
  };
  for (const auto& c : cases) {
    v = 10;
    changes = 0;
    Run(body);
    Run(body);
    Click(field.x + 5, field.y + 5, body);
    for (const char* k = c.keys; *k; ++k) Type(std::string(1, *k).c_str(), body);
    EXPECT_EQ(v, 10) << c.name << ": nothing applies while typing";
    c.leave();
    Run(body);
    Run(body);
    EXPECT_EQ(v, c.want) << c.name;
    EXPECT_EQ(changes, c.want == 10 ? 0 : 1) << c.name;
  }
  // The real variant keeps fractions.
  double d = 0.5;
  changes = 0;
  auto realBody = [&] {
    if (SliderInputF64("Gain", "g", d, 0, 2, "%.2f")) ++changes;
    field = ImGui::GetItemRectMin();
  };
  Run(realBody);
  Click(field.x + 5, field.y + 5, realBody);
  Type("1.2579", realBody);
  Press(GLFW_KEY_ENTER, realBody);
  EXPECT_EQ(d, 1.2579);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace quev::ui
