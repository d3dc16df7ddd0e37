// The custom caption and the resize edges against the recording window layer.
#include <gtest/gtest.h>

#include <cfloat>

#include "app/caption.hpp"
#include "app/dialog_fixture_test.hpp"

namespace quev::app {
namespace {

using testing::DialogTest;

class CaptionTest : public DialogTest {
 protected:
  App& Window(ui::WindowRect r = {100, 100, 1600, 1000}, bool chrome = true) {
    App& a = MakeSample();
    fake = &Attach(a);
    fake->window = r;
    if (chrome) a.enableChrome();
    return a;
  }
  // One frame as the frame layout runs it: the caption over the window's width, the edges last.
  std::function<void()> Body() {
    return [this] {
      app->drawCaption(0, 0, static_cast<float>(fake->window.W), app->captionHeight());
      app->handleResizeEdges(0, 0, static_cast<float>(fake->window.W), static_cast<float>(fake->window.H));
      cursor = ImGui::GetMouseCursor();
    };
  }
  // The mouse at a screen position: the library sees it relative to the window, as it moves.
  void Mouse(float sx, float sy) {
    screen = ImVec2(sx, sy);
    ctx.MouseMove(sx - static_cast<float>(fake->window.X), sy - static_cast<float>(fake->window.Y));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Mouse(screen.x, screen.y);
      Frame(Body());
    }
  }
  // Press at a window position, move by (dx, dy) on the screen in two steps, release. Half a
  // second of rest first, so that no press makes a double click with an earlier one.
  void Drag(float x, float y, float dx, float dy) {
    Mouse(static_cast<float>(fake->window.X) + x, static_cast<float>(fake->window.Y) + y);
    Frames(30);
    ctx.MouseButton(0, true);
    Frames(1);
    const ImVec2 from = screen;
    Mouse(from.x + dx / 2, from.y + dy / 2);
    Frames(1);
    Mouse(from.x + dx, from.y + dy);
    Frames(2);
    ctx.MouseButton(0, false);
    Frames(1);
  }
  void DoubleClick(float x, float y) {
    Mouse(static_cast<float>(fake->window.X) + x, static_cast<float>(fake->window.Y) + y);
    Frames(30);
    for (int i = 0; i < 2; ++i) {
      ctx.MouseButton(0, true);
      Frames(1);
      ctx.MouseButton(0, false);
      Frames(1);
    }
  }

  // A placement as one text, so that a mismatch shows all of it; the window's by default.
  static std::string Placed(const ui::WindowRect& w) {
    return std::to_string(w.X) + "," + std::to_string(w.Y) + " " + std::to_string(w.W) + "x" + std::to_string(w.H);
  }
  std::string Placed() const { return Placed(fake->window); }

  ui::FakeBackend* fake = nullptr;
  ImVec2 screen{0, 0};
  ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
};

TEST_F(CaptionTest, TheCaptionBandFollowsTheSwitchAndTheUnit) {
  App& a = Window({100, 100, 1600, 1000}, false);
  EXPECT_EQ(a.captionHeight(), 0);
  EXPECT_TRUE(fake->decorated);
  a.enableChrome();
  EXPECT_FALSE(fake->decorated);
  EXPECT_EQ(a.captionHeight(), 22);
  ui::uiFontSize = 26;
  EXPECT_EQ(a.captionHeight(), 44);
  ui::uiFontSize = 13;
  Frames(2);
  const ImRect bar = WindowRect("##caption");
  EXPECT_EQ(bar.GetWidth(), 1600);
  EXPECT_EQ(bar.GetHeight(), 22);  // not the library's minimum window height
}

// 1600 px at u = 1: buttons of 18 x 16 at 1537, 1556.5 and 1576; the drag area ends at 1534.
// The resize band along the top and the left of the bar resizes instead of dragging.
TEST_F(CaptionTest, PressesOnTheBarDragAndPressesOnTheButtonsDoNot) {
  enum Effect { Drags, Resizes, Nothing, Iconifies, Maximises, Closes };
  const struct {
    float x, y;
    Effect effect;
  } cases[] = {
      {1, 11, Resizes},        {800, 2, Resizes},     {5, 5, Drags},          {1533.5f, 11, Drags},   {1535.5f, 11, Nothing}, {1537.5f, 11, Iconifies},
      {1554.5f, 18, Iconifies}, {1556, 11, Nothing},   {1557, 11, Maximises},  {1574, 6, Maximises},
      {1576.5f, 11, Closes},    {1593.5f, 18, Closes}, {1594.5f, 11, Nothing}, {1580, 2, Resizes},
  };
  for (const auto& c : cases) {
    Window();
    Drag(c.x, c.y, 30, 20);
    const ui::WindowRect w = fake->window;
    EXPECT_EQ(w.X == 130 && w.Y == 120, c.effect == Drags) << c.x << "," << c.y;
    EXPECT_EQ(w.W != 1600 || w.H != 1000, c.effect == Resizes) << c.x << "," << c.y;
    EXPECT_FALSE(app->chrome.drag);
    Window();
    Drag(c.x, c.y, 0, 0);
    EXPECT_EQ(fake->iconified, c.effect == Iconifies ? 1 : 0) << c.x;
    EXPECT_EQ(app->chrome.maxed, c.effect == Maximises) << c.x;
    EXPECT_EQ(fake->closeRequested, c.effect == Closes) << c.x;
  }
}

TEST_F(CaptionTest, DoubleClickMaximisesToTheWorkAreaAndRestores) {
  App& a = Window({100, 80, 1200, 900});
  DoubleClick(400, 10);
  EXPECT_TRUE(a.chrome.maxed);
  EXPECT_EQ(Placed(), "0,0 1920x1040");
  Drag(400, 10, 50, 50);  // a maximised window does not move
  EXPECT_EQ(Placed(), "0,0 1920x1040");
  DoubleClick(400, 10);
  EXPECT_FALSE(a.chrome.maxed);
  EXPECT_EQ(Placed(), "100,80 1200x900");
}

TEST_F(CaptionTest, AWorkAreaThatCannotBeUsedChangesNothing) {
  const struct {
    bool readable;
    ui::WindowRect area;
  } cases[] = {{false, {0, 0, 1920, 1040}}, {true, {0, 0, 0, 1040}}, {true, {10, 10, 1920, -5}}};
  for (const auto& c : cases) {
    App& a = Window({100, 80, 1200, 900});
    fake->workAreaOK = c.readable;
    fake->workArea = c.area;
    a.toggleMaximise();
    DoubleClick(400, 10);
    EXPECT_FALSE(a.chrome.maxed);
    EXPECT_EQ(Placed(), "100,80 1200x900");
  }
}

TEST_F(CaptionTest, EdgesResizeWithinTheMinimumKeepingTheOppositeEdge) {
  const struct {
    float x, y, dx, dy;
    ImGuiMouseCursor cursor;
    ui::WindowRect want;
  } cases[] = {
      // The left edge 100 px right: 960 wide, the right edge stays at 1100.
      {2, 350, 100, 0, ImGuiMouseCursor_ResizeEW, {140, 100, 960, 700}},
      {2, 350, -50, 0, ImGuiMouseCursor_ResizeEW, {50, 100, 1050, 700}},
      {998, 699, 50, 40, ImGuiMouseCursor_ResizeNWSE, {100, 100, 1050, 740}},
      {0, 0, -10, -20, ImGuiMouseCursor_ResizeNWSE, {90, 80, 1010, 720}},
      {999, 1, 10, 0, ImGuiMouseCursor_ResizeNESW, {100, 100, 1010, 700}},
      {1, 698, 0, 10, ImGuiMouseCursor_ResizeNESW, {100, 100, 1000, 710}},
      {500, 2, 0, 200, ImGuiMouseCursor_ResizeNS, {100, 200, 1000, 600}},  // the bottom stays at 800
      {500, 696, 0, -300, ImGuiMouseCursor_ResizeNS, {100, 100, 1000, 600}},
  };
  for (const auto& c : cases) {
    Window({100, 100, 1000, 700});
    Mouse(100 + c.x, 100 + c.y);
    Frames(1);
    EXPECT_EQ(cursor, c.cursor) << c.x << "," << c.y;
    Drag(c.x, c.y, c.dx, c.dy);
    EXPECT_EQ(Placed(), Placed(c.want)) << c.x << "," << c.y;
    EXPECT_EQ(app->chrome.resize, 0);
  }
}

TEST(ResizedPlacement, RoundsHalfAwayFromZeroAndKeepsTheMinimum) {
  const struct {
    int edges;
    ImVec2 d;
    Placement want;
  } cases[] = {
      {kEdgeRight, {2.5f, 0}, {100, 100, 1003, 700}},
      {kEdgeRight, {-2.5f, 0}, {100, 100, 997, 700}},
      {kEdgeRight, {2.49f, 0}, {100, 100, 1002, 700}},
      {kEdgeLeft | kEdgeTop, {-1.5f, 0.5f}, {98, 101, 1002, 699}},
      {kEdgeLeft, {100, 0}, {140, 100, 960, 700}},
      {kEdgeRight, {-100, 0}, {100, 100, 960, 700}},
      {kEdgeTop, {0, 300}, {100, 200, 1000, 600}},
      {kEdgeBottom, {0, -300}, {100, 100, 1000, 600}},
      {kEdgeLeft | kEdgeBottom, {1e30f, -1e30f}, {140, 100, 960, 600}},  // no overflow
  };
  for (const auto& c : cases) {
    const Placement p = resizedPlacement(c.edges, {100, 100, 1000, 700}, c.d);
    EXPECT_EQ(p.X, c.want.X) << c.edges << " " << c.d.x << "," << c.d.y;
    EXPECT_EQ(p.Y, c.want.Y) << c.edges << " " << c.d.x << "," << c.d.y;
    EXPECT_EQ(p.W, c.want.W) << c.edges << " " << c.d.x << "," << c.d.y;
    EXPECT_EQ(p.H, c.want.H) << c.edges << " " << c.d.x << "," << c.d.y;
  }
}

TEST_F(CaptionTest, EdgesRestWhileMaximisedDraggedOrWithoutTheCaption) {
  enum State { Maximised, CaptionDrag, NoCaption, MouseGone };
  for (State s : {Maximised, CaptionDrag, NoCaption, MouseGone}) {
    App& a = Window({100, 100, 1000, 700}, s != NoCaption);
    if (s == Maximised) fake->workArea = {100, 100, 1000, 700};  // maximised in place
    if (s == Maximised) a.toggleMaximise();
    if (s == CaptionDrag) {
      // Held on the caption, the mouse reaches the corner before the window follows.
      Mouse(100 + 500, 100 + 10);
      Frames(30);
      ctx.MouseButton(0, true);
      Frames(1);
      ASSERT_TRUE(a.chrome.drag);
      ctx.MouseMove(998, 699);
      Frame(Body());
      EXPECT_EQ(cursor, ImGuiMouseCursor_Arrow);
      EXPECT_EQ(fake->window.W, 1000);
      ctx.MouseButton(0, false);
      Frame(Body());
      continue;
    }
    Mouse(100 + 998, 100 + 699);
    Frames(1);
    if (s != MouseGone) {
      EXPECT_EQ(cursor, ImGuiMouseCursor_Arrow) << s;
    }
    ctx.MouseButton(0, true);
    Frames(1);
    if (s == MouseGone) {
      ctx.MouseMove(-FLT_MAX, -FLT_MAX);
    } else {
      Mouse(100 + 1098, 100 + 799);
    }
    Frame(Body());
    Frame(Body());
    EXPECT_EQ(fake->window.W, 1000) << s;
    EXPECT_EQ(fake->window.H, 700) << s;
    ctx.MouseButton(0, false);
    Frame(Body());
  }
}

}  // namespace
}  // namespace quev::app
