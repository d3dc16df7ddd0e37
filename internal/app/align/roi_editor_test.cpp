// Box gestures, names, hit tests, clamping, deletion and the drawn overlay of the box editor.
#include "app/align/roi_editor.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "app/colors.hpp"

namespace quev::app::align {
namespace {

using Rois = std::vector<core::AlignRoi>;
constexpr int64_t kW = 200, kH = 100;

ui::PointerEvent Ev(ui::PointerKind k, double x, double y) { return ui::PointerEvent{k, x, y, false}; }

// Press at a, drag and release at b.
roiPointerResult Gesture(roiEditor& e, const Rois& rois, core::Point a, core::Point b) {
  e.Pointer(Ev(ui::PointerPress, a.X, a.Y), rois, kW, kH);
  e.Pointer(Ev(ui::PointerDrag, b.X, b.Y), rois, kW, kH);
  return e.Pointer(Ev(ui::PointerRelease, b.X, b.Y), rois, kW, kH);
}

TEST(RoiEditor, FirstNameTakesTheSmallestFreeNumber) {
  struct Case {
    Rois rois;
    const char* want;
  } cases[] = {
      {{}, "R1"},
      {{{"R1", 0, 0, 1, 1}, {"R3", 0, 0, 1, 1}}, "R2"},
      {{{"R01", 0, 0, 1, 1}}, "R1"},
      {{{"r1", 0, 0, 1, 1}, {"Q1", 0, 0, 1, 1}}, "R1"},
      {{{"R2", 0, 0, 1, 1}, {"R1", 0, 0, 1, 1}}, "R3"},
  };
  for (const auto& c : cases) EXPECT_EQ(firstName(c.rois), c.want) << c.want;
}

TEST(RoiEditor, DrawingMakesAClippedBoxOfAtLeastSixteenPixels) {
  const Rois one = {{"R1", 150, 60, 20, 20}};
  struct Case {
    const char* name;
    core::Point a, b;
    bool made;
    core::AlignRoi box;
  } cases[] = {
      {"15 x 40 is too narrow", {10, 10}, {25, 50}, false, {}},
      {"16 x 16", {10, 10}, {26, 26}, true, {"R2", 10, 10, 16, 16}},
      {"dragged up and left", {40, 40}, {10, 10}, true, {"R2", 10, 10, 30, 30}},
      {"clipped to 10 x 10 at the corner", {10, 10}, {-10, -10}, false, {}},
      {"released at (40, 40)", {10, 10}, {40, 40}, true, {"R2", 10, 10, 30, 30}},
      {"clipped at the right edge", {180, 10}, {230, 40}, true, {"R2", 180, 10, 20, 30}},
      {"clipped below 16 at the bottom", {10, 90}, {40, 120}, false, {}},
  };
  for (const auto& c : cases) {
    roiEditor e = newRoiEditor();
    e.sel = 0;
    auto r = Gesture(e, one, c.a, c.b);
    EXPECT_TRUE(r.consumed) << c.name;
    EXPECT_EQ(r.changed, c.made) << c.name;
    EXPECT_EQ(e.mode, roiIdle) << c.name;
    if (c.made) {
      ASSERT_EQ(r.rois.size(), 2u) << c.name;
      EXPECT_EQ(r.rois[0], one[0]) << c.name;
      EXPECT_EQ(r.rois[1], c.box) << c.name;
      EXPECT_EQ(e.sel, 1) << c.name;
    } else {
      EXPECT_EQ(r.rois, one) << c.name;
      EXPECT_EQ(e.sel, -1) << c.name;
    }
  }
}

TEST(RoiEditor, PressesSelectTheTopmostBoxWithinTheSlop) {
  const Rois rois = {{"A", 20, 20, 40, 40}, {"B", 40, 40, 40, 40}};
  struct Case {
    double x, y;
    int want;
  } cases[] = {
      {14, 30, 0},     // 6 px left of A's edge
      {13.9, 30, -1},  // beyond the slop
      {50, 50, 1},     // in both: the later one
      {30, 30, 0},
      {86, 86, 1},  // B's corner grown by 6, edge included
      {150, 50, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hitSlopRoi(rois, c.x, c.y), c.want) << c.x << "," << c.y;
    roiEditor e = newRoiEditor();
    auto r = e.Pointer(Ev(ui::PointerPress, c.x, c.y), rois, kW, kH);
    EXPECT_TRUE(r.consumed);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(e.sel, c.want);
    EXPECT_EQ(e.mode, c.want >= 0 ? roiMoving : roiDrawing);
  }
}

TEST(RoiEditor, MovesApplyFromOnePixelAndStayInsideThePicture) {
  const Rois rois = {{"A", 20, 20, 40, 40}, {"W", -50, 50, 300, 10}};
  struct Case {
    const char* name;
    int box;
    core::Point press, release;
    bool changed;
    core::Rect want;
  } cases[] = {
      {"half a pixel both ways", 0, {30, 30}, {30.5, 30.5}, false, {20, 20, 40, 40}},
      {"one pixel in x", 0, {30, 30}, {31, 30}, true, {21, 20, 40, 40}},
      {"past the right edge", 0, {30, 30}, {400, 30}, true, {160, 20, 40, 40}},
      {"past the top-left", 0, {30, 30}, {-100, -100}, true, {0, 0, 40, 40}},
      {"wider than the picture", 1, {100, 55}, {150, 55}, true, {0, 50, 200, 10}},
  };
  for (const auto& c : cases) {
    roiEditor e = newRoiEditor();
    auto r = Gesture(e, rois, c.press, c.release);
    EXPECT_TRUE(r.consumed) << c.name;
    EXPECT_EQ(r.changed, c.changed) << c.name;
    EXPECT_EQ(r.rois[size_t(c.box)].Box(), c.want) << c.name;
    EXPECT_EQ(r.rois[size_t(c.box)].Name, rois[size_t(c.box)].Name) << c.name;
    EXPECT_EQ(e.sel, c.box) << c.name;
  }
  EXPECT_EQ(rois[0].Box(), (core::Rect{20, 20, 40, 40}));  // the caller's list is never touched
  EXPECT_EQ(clampMovedRoi({0, 0, 300, 150}, 50, 50, kW, kH), (core::Rect{0, 0, 200, 100}));
}

TEST(RoiEditor, EventsItDoesNotTakeAndBadPositions) {
  const Rois rois = {{"A", 20, 20, 40, 40}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  roiEditor e = newRoiEditor();
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerPress, -1, 10), rois, kW, kH).consumed);
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerPress, kW, 10), rois, kW, kH).consumed);
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerPress, nan, 10), rois, kW, kH).consumed);
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerRelease, 10, 10), rois, kW, kH).consumed);
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerDrag, 10, 10), rois, kW, kH).consumed);
  EXPECT_FALSE(e.Pointer(Ev(ui::PointerRightClick, 30, 30), rois, kW, kH).consumed);

  // Not-finite drags and releases end the gesture without a box or a move.
  for (double bad : {nan, inf, -inf}) {
    roiEditor d = newRoiEditor();
    d.Pointer(Ev(ui::PointerPress, 100, 10), rois, kW, kH);
    EXPECT_TRUE(d.Pointer(Ev(ui::PointerDrag, bad, 90), rois, kW, kH).consumed);
    auto r = d.Pointer(Ev(ui::PointerRelease, bad, bad), rois, kW, kH);
    EXPECT_TRUE(r.consumed);
    EXPECT_FALSE(r.changed);
    d.Pointer(Ev(ui::PointerPress, 30, 30), rois, kW, kH);
    d.Pointer(Ev(ui::PointerDrag, 60, bad), rois, kW, kH);
    EXPECT_TRUE(std::isfinite(d.moving.X) && std::isfinite(d.moving.Y));
    r = d.Pointer(Ev(ui::PointerRelease, bad, 50), rois, kW, kH);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(d.mode, roiIdle);
  }

  // A selection and a moved box from a longer list, then the list shrank.
  roiEditor s = newRoiEditor();
  const Rois two = {{"A", 20, 20, 40, 40}, {"B", 100, 20, 40, 40}};
  s.Pointer(Ev(ui::PointerPress, 110, 30), two, kW, kH);
  EXPECT_EQ(s.sel, 1);
  auto r = s.Pointer(Ev(ui::PointerRelease, 150, 30), rois, kW, kH);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.rois, rois);
  EXPECT_EQ(s.sel, -1);
}

TEST(RoiEditor, DeleteRemovesOnlyAValidSelection) {
  const Rois rois = {{"A", 0, 0, 20, 20}, {"B", 30, 0, 20, 20}, {"C", 60, 0, 20, 20}};
  roiEditor e = newRoiEditor();
  e.sel = 1;
  auto [out, done] = e.DeleteSelected(rois);
  EXPECT_TRUE(done);
  EXPECT_EQ(out, (Rois{rois[0], rois[2]}));
  EXPECT_EQ(e.sel, -1);
  for (int bad : {-1, 3, 7}) {
    e.sel = bad;
    auto [same, none] = e.DeleteSelected(rois);
    EXPECT_FALSE(none);
    EXPECT_EQ(same, rois);
    EXPECT_EQ(e.sel, -1);
  }
  e.sel = 2;
  e.mode = roiMoving;
  e.idx = 2;
  e.moving = {1, 2, 3, 4};
  e.start = {5, 6};
  e.Reset();
  EXPECT_EQ(e.sel, -1);
  EXPECT_EQ(e.mode, roiIdle);
  EXPECT_EQ(e.idx, -1);
  EXPECT_EQ(e.moving, core::Rect{});
  EXPECT_EQ(e.start, (core::Point{5, 6}));
}

struct Call {
  std::string op;
  double x, y, w, h;
  uint32_t col;
  float t;
  std::string text;
  bool operator==(const Call&) const = default;
};

class Recorder : public roiCanvas {
 public:
  void Rect(double x, double y, double w, double h, uint32_t col, float t) override {
    calls.push_back({"rect", x, y, w, h, col, t, ""});
  }
  void DashedRect(double x, double y, double w, double h, uint32_t col, float t) override {
    calls.push_back({"dashed", x, y, w, h, col, t, ""});
  }
  void Text(double x, double y, float dx, float dy, uint32_t col, std::string_view text) override {
    calls.push_back({"text", x, y, dx, dy, col, 0, std::string(text)});
  }
  void DragBox(double x0, double y0, double x1, double y1, uint32_t col) override {
    calls.push_back({"drag", x0, y0, x1, y1, col, 0, ""});
  }
  std::vector<Call> calls;
};

TEST(RoiEditor, OverlayDrawsBoxesSelectionAndGesture) {
  const Rois rois = {{"A", 10, 10, 30, 30}, {"B", 100, 10, 30, 30}};
  roiEditor e = newRoiEditor();
  e.sel = 1;
  Recorder idle;
  e.Overlay(idle, rois);
  EXPECT_EQ(idle.calls, (std::vector<Call>{
                            {"rect", 10, 10, 30, 30, colCyan, 2, ""},
                            {"text", 10, 10, 2, 2, colCyan, 0, "A"},
                            {"rect", 100, 10, 30, 30, colYellow, 3, ""},
                            {"text", 100, 10, 2, 2, colYellow, 0, "B"},
                        }));

  e.Pointer(Ev(ui::PointerPress, 60, 50), rois, kW, kH);
  e.Pointer(Ev(ui::PointerDrag, 80, 70), rois, kW, kH);
  Recorder drawing;
  e.Overlay(drawing, rois);
  ASSERT_EQ(drawing.calls.size(), 5u);
  EXPECT_EQ(drawing.calls[4], (Call{"drag", 60, 50, 80, 70, colWhite, 0, ""}));

  e.Pointer(Ev(ui::PointerRelease, 61, 51), rois, kW, kH);
  e.Pointer(Ev(ui::PointerPress, 20, 20), rois, kW, kH);
  e.Pointer(Ev(ui::PointerDrag, 50, 25), rois, kW, kH);
  Recorder moving;
  e.Overlay(moving, rois);
  ASSERT_EQ(moving.calls.size(), 6u);
  EXPECT_EQ(moving.calls[0], (Call{"rect", 10, 10, 30, 30, colYellow, 3, ""}));  // still at its old place
  EXPECT_EQ(moving.calls[4], (Call{"dashed", 40, 15, 30, 30, colYellow, 1.5f, ""}));
  EXPECT_EQ(moving.calls[5], (Call{"text", 40, 15, 2, 2, colYellow, 0, "A"}));

  // A selection left from a longer list is dropped before drawing.
  e.Reset();
  e.sel = 5;
  Recorder stale;
  e.Overlay(stale, rois);
  EXPECT_EQ(e.sel, -1);
  EXPECT_EQ(stale.calls[2].col, colCyan);
}

}  // namespace
}  // namespace quev::app::align
