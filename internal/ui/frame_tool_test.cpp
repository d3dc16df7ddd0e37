#include "ui/frame_tool.hpp"

#include <gtest/gtest.h>

#include "ui/headless.hpp"

namespace quev::ui {
namespace {

using core::Point;

PointerEvent Ev(PointerKind k, double x, double y) { return PointerEvent{k, x, y, false}; }

struct Step {
  PointerEvent e;
  bool handled;
  bool frame;
};

TEST(FrameTool, Gestures) {
  struct Case {
    const char* name;
    FrameKind kind;
    std::vector<Step> steps;
    size_t vertices;  // left in the tool
  } cases[] = {
      {"rectangle", FrameRect,
       {{Ev(PointerPress, 10, 10), true, false}, {Ev(PointerDrag, 20, 30), true, false},
        {Ev(PointerRelease, 99, 99), true, true}},
       0},
      {"1.5 x 40 rectangle is dropped, release still handled", FrameRect,
       {{Ev(PointerPress, 10, 10), true, false}, {Ev(PointerDrag, 11.5, 50), true, false},
        {Ev(PointerRelease, 30, 50), true, false}},
       0},
      {"press and release without a drag", FrameEllipse,
       {{Ev(PointerPress, 10, 10), true, false}, {Ev(PointerRelease, 40, 40), true, false}},
       0},
      {"release while not dragging", FrameRect, {{Ev(PointerRelease, 1, 1), false, false}}, 0},
      {"right click on a rectangle tool", FrameRect, {{Ev(PointerRightClick, 1, 1), false, false}}, 0},
      {"drag while not dragging is handled", FrameEllipse, {{Ev(PointerDrag, 1, 1), true, false}}, 0},
      {"presses 0.4 px apart make one vertex", FramePolygon,
       {{Ev(PointerPress, 10, 10), true, false}, {Ev(PointerPress, 10.4, 10), true, false}},
       1},
      {"presses 0.6 px apart make two", FramePolygon,
       {{Ev(PointerPress, 10, 10), true, false}, {Ev(PointerPress, 10, 10.6), true, false}},
       2},
      {"right click with 2 vertices keeps them", FramePolygon,
       {{Ev(PointerPress, 0, 0), true, false}, {Ev(PointerPress, 10, 0), true, false},
        {Ev(PointerRightClick, 5, 5), true, false}},
       2},
      {"right click with 3 finishes", FramePolygon,
       {{Ev(PointerPress, 0, 0), true, false}, {Ev(PointerPress, 10, 0), true, false},
        {Ev(PointerPress, 10, 10), true, false}, {Ev(PointerDrag, 3, 3), true, false},
        {Ev(PointerRelease, 3, 3), true, false}, {Ev(PointerRightClick, 5, 5), true, true},
        {Ev(PointerPress, 7, 7), true, false}},
       1},
      {"another kind handles nothing", FrameKind(7),
       {{Ev(PointerPress, 0, 0), false, false}, {Ev(PointerRightClick, 0, 0), false, false}},
       0},
  };
  for (const auto& c : cases) {
    FrameTool t = NewFrameTool(c.kind);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      auto r = t.Pointer(c.steps[i].e);
      EXPECT_EQ(r.handled, c.steps[i].handled) << c.name << " step " << i;
      EXPECT_EQ(r.frame.has_value(), c.steps[i].frame) << c.name << " step " << i;
    }
    EXPECT_EQ(t.Points().size(), c.vertices) << c.name;
  }
}

TEST(FrameTool, FinishedFrames) {
  FrameTool rect = NewFrameTool(FrameEllipse);
  rect.Pointer(Ev(PointerPress, 30, 40));
  rect.Pointer(Ev(PointerDrag, 12, 22));
  EXPECT_TRUE(rect.Busy());
  auto r = rect.Pointer(Ev(PointerRelease, 0, 0));
  ASSERT_TRUE(r.frame);
  EXPECT_EQ(r.frame->Kind, FrameEllipse);
  EXPECT_EQ(r.frame->P0, (Point{30, 40}));  // not normalised
  EXPECT_EQ(r.frame->P1, (Point{12, 22}));  // the last drag position
  EXPECT_FALSE(rect.Busy());

  FrameTool poly = NewFrameTool(FramePolygon);
  for (Point p : {Point{0, 0}, Point{10, 0}, Point{10, 10}, Point{0, 10}}) poly.Pointer(Ev(PointerPress, p.X, p.Y));
  auto done = poly.Pointer(Ev(PointerRightClick, 50, 50));
  ASSERT_TRUE(done.frame);
  EXPECT_EQ(done.frame->Kind, FramePolygon);
  EXPECT_EQ(done.frame->Points, (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_FALSE(poly.Busy());
}

TEST(FrameTool, UndoAndReset) {
  FrameTool poly = NewFrameTool(FramePolygon);
  poly.Pointer(Ev(PointerPress, 1, 1));
  EXPECT_TRUE(poly.Busy());
  poly.Undo();
  EXPECT_TRUE(poly.Points().empty());
  EXPECT_FALSE(poly.Busy());
  poly.Undo();  // nothing left: nothing happens

  FrameTool rect = NewFrameTool(FrameRect);
  rect.Pointer(Ev(PointerPress, 1, 1));
  rect.Undo();
  EXPECT_TRUE(rect.Busy());  // Undo does not touch a drag
  rect.Reset();
  EXPECT_FALSE(rect.Busy());
  EXPECT_FALSE(rect.Pointer(Ev(PointerRelease, 9, 9)).handled);
}

// Lines added to the draw list in one overlay call (4 vertices each without anti-aliasing).
struct OverlayRig {
  HeadlessContext ctx{400, 300};
  Viewer v{nullptr};

  template <class Op>
  std::vector<ImDrawVert> Drawn(Op op) {
    ImGuiStyle& s = ImGui::GetStyle();
    s.AntiAliasedLines = s.AntiAliasedLinesUseTex = s.AntiAliasedFill = false;
    if (!v.HasImage() && v.ImageSize().first == 0) v.SetImage(400, 300, {});
    std::vector<ImDrawVert> out;
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("##o", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::PopStyleVar();
      v.ZoomOn(200, 150, 1);
      v.Inject(viewerInput{});
      v.Draw([&](Overlay& o) {
        const int before = o.DL->VtxBuffer.Size;
        op(o);
        out.assign(o.DL->VtxBuffer.Data + before, o.DL->VtxBuffer.Data + o.DL->VtxBuffer.Size);
      }, {});
      ImGui::End();
    });
    return out;
  }
};

TEST(FrameTool, Outlines) {
  OverlayRig r;
  auto ellipse = r.Drawn([](Overlay& o) { drawEllipseOutline(o, 10, 20, 50, 40, 0xffffffff, 1); });
  EXPECT_EQ(ellipse.size(), 64u * 4);
  float minX = 1e9f, maxX = 0;
  for (const auto& v : ellipse) {
    minX = std::min(minX, v.pos.x);
    maxX = std::max(maxX, v.pos.x);
  }
  // The box's sides, moved by the library's half-pixel line offset and half the width.
  EXPECT_NEAR(minX, 10, 0.01);
  EXPECT_NEAR(maxX, 51, 0.01);

  struct Case {
    std::vector<Point> points;
    size_t lines;
  } cases[] = {{{}, 0}, {{{1, 1}}, 0}, {{{1, 1}, {5, 5}}, 2}, {{{1, 1}, {5, 5}, {9, 1}, {9, 9}}, 4}};
  for (const auto& c : cases) {
    auto got = r.Drawn([&](Overlay& o) { drawPolygonOutline(o, c.points, 0xffffffff, 1); });
    EXPECT_EQ(got.size(), c.lines * 4) << c.points.size();
  }
}

TEST(FrameTool, PolygonPreview) {
  OverlayRig r;
  FrameTool poly = NewFrameTool(FramePolygon);
  auto empty = r.Drawn([&](Overlay& o) { poly.Draw(o, 50, 50, 0xffffffff); });
  EXPECT_TRUE(empty.empty());
  poly.Pointer(Ev(PointerPress, 10, 10));
  // One vertex: the line to the pointer and the vertex's square.
  EXPECT_EQ(r.Drawn([&](Overlay& o) { poly.Draw(o, 50, 50, 0xffffffff); }).size(), 4u + 4u);
  poly.Pointer(Ev(PointerPress, 30, 10));
  // Two: the edge, the line to the pointer, the line back to the first vertex, two squares.
  EXPECT_EQ(r.Drawn([&](Overlay& o) { poly.Draw(o, 50, 50, 0xffffffff); }).size(), 3u * 4 + 2 * 4);

  FrameTool rect = NewFrameTool(FrameRect);
  EXPECT_TRUE(r.Drawn([&](Overlay& o) { rect.Draw(o, 0, 0, 0xffffffff); }).empty());
  rect.Pointer(Ev(PointerPress, 10, 10));
  rect.Pointer(Ev(PointerDrag, 35, 20));
  EXPECT_FALSE(r.Drawn([&](Overlay& o) { rect.Draw(o, 0, 0, 0xffffffff); }).empty());
}

}  // namespace
}  // namespace quev::ui
