#include "ui/viewer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/fake_backend.hpp"
#include "ui/headless.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/viewer_dash.hpp"

namespace quev::ui {
namespace {

using Kinds = std::vector<PointerKind>;

// An 800 x 600 canvas at the screen origin, a recording window layer and a page that records
// its pointer events and takes presses when `accept` is set.
struct Rig {
  HeadlessContext ctx{800, 600};
  FakeBackend be;
  Viewer v{&be};
  std::vector<PointerEvent> events;
  bool accept = false;
  bool withPointer = true;

  Rig() {
    ImGuiStyle& s = ImGui::GetStyle();
    s.AntiAliasedLines = s.AntiAliasedLinesUseTex = s.AntiAliasedFill = false;
  }

  void Frame(std::optional<viewerInput> in = std::nullopt, const OverlayFn& overlay = {}) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 600));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
      ImGui::Begin("##rig", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::PopStyleVar(2);
      if (in) v.Inject(*in);
      PointerFn pointer;
      if (withPointer)
        pointer = [this](const PointerEvent& e) {
          events.push_back(e);
          return accept;
        };
      v.Draw(overlay, pointer);
      ImGui::End();
    });
  }

  // A picture at zoom 1 and pan 0.
  void Picture(int w = 800, int h = 600) {
    v.SetImage(w, h, RGBABuffer(size_t(w) * h * 4, 7));
    v.ZoomOn(400, 300, 1);
    Frame(Idle());
  }

  static viewerInput Idle() { return viewerInput{}; }

  // One frame with the pointer at (x, y) and the wheel turned.
  void Wheel(float x, float y, float notches) {
    viewerInput in;
    in.mouse = ImVec2(x, y);
    in.hovered = true;
    in.wheel = notches;
    Frame(in);
  }

  Kinds EventKinds() const {
    Kinds k;
    for (const auto& e : events) k.push_back(e.Kind);
    return k;
  }
};

viewerInput At(float x, float y) {
  viewerInput in;
  in.mouse = ImVec2(x, y);
  in.hovered = true;
  return in;
}

viewerInput Press(float x, float y, int button, bool shift = false) {
  viewerInput in = At(x, y);
  in.clicked[button] = in.down[button] = true;
  in.shift = shift;
  return in;
}

viewerInput Hold(float x, float y, int button, float dx, float dy) {
  viewerInput in = At(x, y);
  in.down[button] = true;
  in.delta = ImVec2(dx, dy);
  return in;
}

viewerInput Release(float x, float y, int button) {
  viewerInput in = At(x, y);
  in.released[button] = true;
  return in;
}

TEST(Viewer, FitsThePictureUnclamped) {
  struct Case {
    int w, h;
    float zoom, panX, panY;
  } cases[] = {{1000, 500, 0.784f, 8, 104}, {4, 4, 147, 106, 6}, {500, 1000, 0.588f, 253, 6}};
  for (const auto& c : cases) {
    Rig r;
    r.v.SetImage(c.w, c.h, RGBABuffer(size_t(c.w) * c.h * 4));
    r.Frame();
    EXPECT_NEAR(r.v.Zoom(), c.zoom, 1e-5) << c.w;
    EXPECT_NEAR(r.v.Pan().x, c.panX, 1e-3) << c.w;
    EXPECT_NEAR(r.v.Pan().y, c.panY, 1e-3) << c.w;
  }
}

TEST(Viewer, WheelZoomsAboutThePointerWithinLimits) {
  Rig r;
  r.Picture();
  viewerInput in = At(100, 50);
  in.wheel = 1;
  r.Frame(in);
  EXPECT_NEAR(r.v.Zoom(), 1.2f, 1e-6);
  EXPECT_NEAR(r.v.Pan().x, -20, 1e-4);
  EXPECT_NEAR(r.v.Pan().y, -10, 1e-4);
  EXPECT_NEAR(r.v.Mouse().X, 100, 1e-4);
  EXPECT_NEAR(r.v.Mouse().Y, 50, 1e-4);
  EXPECT_TRUE(r.v.Mouse().Inside);
  for (int i = 0; i < 40; ++i) r.Frame(in);
  EXPECT_EQ(r.v.Zoom(), 64.0f);
  in.wheel = -1;
  for (int i = 0; i < 80; ++i) r.Frame(in);
  EXPECT_EQ(r.v.Zoom(), 0.005f);
  EXPECT_NEAR(r.v.Mouse().X, 100, 1e-2);  // still the same image point under the pointer
}

TEST(Viewer, ShiftClicksZoomWithoutEvents) {
  struct Case {
    int button;
    float zoom;
  } cases[] = {{0, 1.5f}, {1, 2.0f / 3.0f}};
  for (const auto& c : cases) {
    Rig r;
    r.Picture();
    r.Frame(Press(200, 100, c.button, true));
    r.Frame(Hold(200, 100, c.button, 30, 30));
    r.Frame(Release(230, 130, c.button));
    EXPECT_NEAR(r.v.Zoom(), c.zoom, 1e-6) << c.button;
    EXPECT_NEAR(r.v.Pan().x, 200 - 200 * c.zoom, 1e-3) << c.button;  // no pan from the drag
    EXPECT_TRUE(r.events.empty()) << c.button;
  }
}

TEST(Viewer, LeftGestures) {
  struct Case {
    const char* name;
    bool accept;
    Kinds kinds;
    float panX;
  } cases[] = {
      {"declined press pans while held", false, {PointerPress}, 5},
      {"accepted press sends moves, then one release", true, {PointerPress, PointerDrag, PointerRelease}, 0},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Picture();
    r.accept = c.accept;
    r.Frame(Press(100, 100, 0));
    r.Frame(Hold(100, 100, 0, 0, 0));  // no movement: no drag event
    r.Frame(Hold(105, 100, 0, 5, 0));
    r.Frame(Release(105, 100, 0));
    r.Frame(At(120, 100));  // after the release nothing follows
    EXPECT_EQ(r.EventKinds(), c.kinds) << c.name;
    EXPECT_EQ(r.v.Pan().x, c.panX) << c.name;
    EXPECT_EQ(r.events[0].X, 100) << c.name;
  }
}

TEST(Viewer, CtrlTravelsWithThePress) {
  Rig r;
  r.Picture();
  viewerInput in = Press(30, 40, 0);
  in.ctrl = true;
  r.Frame(in);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_TRUE(r.events[0].Ctrl);
}

TEST(Viewer, ARightPressIsAClickOnlyUnderFourPixels) {
  struct Case {
    float dx, dy;
    bool click;
  } cases[] = {{3.9f, 0, true}, {4, 0, false}, {2, -2, false}, {1.9f, -1.9f, true}};
  for (const auto& c : cases) {
    Rig r;
    r.Picture();
    r.Frame(Press(100, 100, 1));
    r.Frame(Hold(100 + c.dx, 100 + c.dy, 1, c.dx, c.dy));
    r.Frame(Release(100 + c.dx, 100 + c.dy, 1));
    EXPECT_EQ(r.EventKinds(), c.click ? Kinds{PointerRightClick} : Kinds{}) << c.dx << "," << c.dy;
    EXPECT_EQ(r.v.Pan().x, c.dx);  // panned either way
    EXPECT_EQ(r.v.Pan().y, c.dy);
  }
}

TEST(Viewer, DoubleClickFitsOnTheNextFrame) {
  struct Case {
    const char* name;
    bool shift, duringDrag, fitOff, fits;
  } cases[] = {
      {"plain", false, false, false, true},
      {"with shift", true, false, false, false},
      {"during a tool drag", false, true, false, false},
      {"fitting switched off", false, false, true, false},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Picture(1000, 500);
    r.accept = true;
    r.v.SetDoubleClickFit(!c.fitOff);
    if (c.duringDrag) r.Frame(Press(100, 100, 0));
    viewerInput in = c.duringDrag ? Hold(100, 100, 0, 0, 0) : At(100, 100);
    in.doubleClicked = true;
    in.shift = c.shift;
    r.Frame(in);
    EXPECT_EQ(r.v.Zoom(), 1.0f) << c.name;  // not yet
    r.Frame(c.duringDrag ? Hold(100, 100, 0, 0, 0) : At(100, 100));
    EXPECT_EQ(r.v.Zoom() != 1.0f, c.fits) << c.name;
    if (c.fits) {
      EXPECT_NEAR(r.v.Zoom(), 0.784f, 1e-6) << c.name;
    }
  }
}

TEST(Viewer, ZoomOnClampsAndCentresWhenAPictureIsShown) {
  Rig r;
  r.v.ZoomOn(10, 20, 100);
  EXPECT_EQ(r.v.Zoom(), 64.0f);
  r.Frame();
  EXPECT_EQ(r.v.Pan().x, 0);  // no picture: the request waits
  r.Picture();
  r.v.ZoomOn(10, 20, 100);
  r.Frame();
  EXPECT_EQ(r.v.Pan().x, 400 - 10 * 64);
  EXPECT_EQ(r.v.Pan().y, 300 - 20 * 64);
  r.v.ZoomOn(10, 20, 0);
  EXPECT_EQ(r.v.Zoom(), 0.005f);
}

TEST(Viewer, SetImage) {
  Rig r;
  r.Picture(800, 600);
  r.Wheel(100, 50, 1);

  // The same size keeps the view and uploads the new picture.
  RGBABuffer next(800 * 600 * 4, 9);
  const uint8_t* data = next.data();
  r.v.SetImage(800, 600, std::move(next));
  r.Frame();
  EXPECT_NEAR(r.v.Zoom(), 1.2f, 1e-6);
  EXPECT_NEAR(r.v.Pan().x, -20, 1e-4);
  ASSERT_TRUE(r.v.HasImage());
  EXPECT_EQ(r.be.textures.size(), 1u);
  EXPECT_EQ(r.be.textures.at(r.v.Texture()).Pix[5], 9);
  EXPECT_EQ(r.be.deleted, 1);
  // The buffer went back to the pool.
  RGBABuffer again = GetRGBA(800 * 600 * 4);
  EXPECT_EQ(again.data(), data);

  // Another size fits.
  r.v.SetImage(1000, 500, RGBABuffer(1000 * 500 * 4));
  r.Frame();
  EXPECT_NEAR(r.v.Zoom(), 0.784f, 1e-6);

  r.v.Clear();
  EXPECT_FALSE(r.v.HasImage());
  EXPECT_EQ(r.v.ImageSize(), std::make_pair(0, 0));
  EXPECT_TRUE(r.be.textures.empty());
}

TEST(Viewer, PicturesWithoutATextureStillHaveASize) {
  struct Case {
    const char* name;
    int w, h;
    size_t bytes;
    size_t limit;
    bool backend;
  } cases[] = {
      {"short buffer", 100, 50, 100 * 50 * 4 - 1, size_t(1) << 28, true},
      {"over the layer's limit", 100, 50, 100 * 50 * 4, 4999, true},
      {"no window layer", 100, 50, 100 * 50 * 4, size_t(1) << 28, false},
      {"huge size, small buffer", 1 << 30, 1 << 30, 16, size_t(1) << 28, true},
  };
  for (const auto& c : cases) {
    Rig r;
    r.be.maxTexturePixels = c.limit;
    Viewer bare(nullptr);
    Viewer& v = c.backend ? r.v : bare;
    v.SetImage(c.w, c.h, RGBABuffer(c.bytes));
    EXPECT_FALSE(v.HasImage()) << c.name;
    EXPECT_EQ(v.ImageSize(), std::make_pair(c.w, c.h)) << c.name;
    EXPECT_TRUE(r.be.textures.empty()) << c.name;
  }
  // Events still come in image pixels.
  Rig r;
  r.v.SetImage(100, 50, {});
  r.v.ZoomOn(50, 25, 2);
  r.Frame();
  r.Frame(Press(400 + 10, 300 - 4, 0));
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].X, 55);
  EXPECT_EQ(r.events[0].Y, 23);
}

TEST(Viewer, NonFiniteInputIsIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    viewerInput in;
  } cases[] = {
      {"wheel NaN", [&] { auto i = At(100, 50); i.wheel = nan; return i; }()},
      {"wheel inf", [&] { auto i = At(100, 50); i.wheel = inf; return i; }()},
      {"mouse NaN", [&] { auto i = At(nan, 50); i.wheel = 1; return i; }()},
      {"mouse inf press", [&] { auto i = Press(inf, -inf, 0); return i; }()},
      {"delta NaN while panning", Hold(100, 50, 2, nan, inf)},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Picture();
    r.Frame(Press(100, 50, 2));  // a middle-button pan is under way
    r.Frame(c.in);
    EXPECT_TRUE(std::isfinite(r.v.Zoom())) << c.name;
    EXPECT_TRUE(std::isfinite(r.v.Pan().x) && std::isfinite(r.v.Pan().y)) << c.name;
    EXPECT_TRUE(std::isfinite(r.v.Mouse().X) && std::isfinite(r.v.Mouse().Y)) << c.name;
    for (const auto& e : r.events) EXPECT_TRUE(std::isfinite(e.X) && std::isfinite(e.Y)) << c.name;
  }
}

TEST(Viewer, LiveInputDrivesTheView) {
  Rig r;
  r.Picture();
  r.withPointer = false;
  r.ctx.MouseMove(100, 50);
  r.Frame();
  r.ctx.Wheel(1);
  r.Frame();
  EXPECT_NEAR(r.v.Zoom(), 1.2f, 1e-6);
  EXPECT_TRUE(r.v.Hovered());
  const ImVec2 pan = r.v.Pan();
  r.ctx.MouseButton(0, true);
  r.Frame();
  r.ctx.MouseMove(110, 57);
  r.Frame();
  r.ctx.MouseButton(0, false);
  r.Frame();
  r.ctx.MouseMove(150, 90);
  r.Frame();
  EXPECT_NEAR(r.v.Pan().x, pan.x + 10, 1e-4);
  EXPECT_NEAR(r.v.Pan().y, pan.y + 7, 1e-4);
}

TEST(Viewer, PaintsThePictureAtItsPanAndZoom) {
  Rig r;
  r.Picture(200, 100);
  r.Wheel(100, 50, 1);
  // The window's draw list of the last frame: find the picture's command.
  ImDrawData* dd = ImGui::GetDrawData();
  const ImDrawCmd* pic = nullptr;
  const ImDrawList* list = nullptr;
  for (int l = 0; l < dd->CmdListsCount; ++l)
    for (const ImDrawCmd& c : dd->CmdLists[l]->CmdBuffer)
      if (c.TextureId == r.v.Texture()) {
        pic = &c;
        list = dd->CmdLists[l];
      }
  ASSERT_NE(pic, nullptr);
  ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
  for (unsigned i = 0; i < pic->ElemCount; ++i) {
    const ImVec2 p = list->VtxBuffer[list->IdxBuffer[int(pic->IdxOffset + i)] + int(pic->VtxOffset)].pos;
    box = ImVec4(std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x), std::max(box.w, p.y));
  }
  const ImVec2 pan = r.v.Pan();
  EXPECT_NEAR(box.x, pan.x, 1e-3);
  EXPECT_NEAR(box.y, pan.y, 1e-3);
  EXPECT_NEAR(box.z, pan.x + 200 * 1.2f, 1e-3);
  EXPECT_NEAR(box.w, pan.y + 100 * 1.2f, 1e-3);
  EXPECT_EQ(pic->ClipRect.x, 0);
  EXPECT_EQ(pic->ClipRect.z, 800);
  EXPECT_EQ(pic->ClipRect.w, 600);
}

// The bounding box of what op adds to the draw list.
template <class Op>
ImVec4 Drawn(Rig& r, Op op) {
  ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
  r.Frame(Rig::Idle(), [&](Overlay& o) {
    const int before = o.DL->VtxBuffer.Size;
    op(o);
    for (int i = before; i < o.DL->VtxBuffer.Size; ++i) {
      const ImVec2 p = o.DL->VtxBuffer[i].pos;
      box = ImVec4(std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x), std::max(box.w, p.y));
    }
  });
  return box;
}

TEST(Overlay, ThinMarksStayVisible) {
  Rig r;
  r.Picture();
  ImVec4 thin = Drawn(r, [](Overlay& o) { o.Rect(100, 200, 1, 20, 0xffffffff, 1); });
  // Without anti-aliasing a 1-px outline covers its rectangle to within 0.01 px.
  EXPECT_NEAR(thin.x, 99, 0.02);  // centre 100.5, 3 px wide
  EXPECT_NEAR(thin.z, 102, 0.02);
  EXPECT_NEAR(thin.y, 200, 0.02);
  EXPECT_NEAR(thin.w, 220, 0.02);
  ImVec4 flipped = Drawn(r, [](Overlay& o) { o.Rect(110, 220, -10, -20, 0xffffffff, 1); });
  EXPECT_NEAR(flipped.x, 100, 0.02);
  EXPECT_NEAR(flipped.z, 110, 0.02);
  auto circle = [&](double radius) {
    return Drawn(r, [radius](Overlay& o) { o.Circle(50, 60, radius, 0xffffffff, 1); });
  };
  const ImVec4 dot = circle(0), least = circle(1.5), ring = circle(3);
  EXPECT_EQ(dot.x, least.x);
  EXPECT_EQ(dot.z, least.z);
  EXPECT_EQ(dot.w, least.w);
  EXPECT_NEAR((dot.z + dot.x) / 2, 50, 0.2);
  EXPECT_LT(ring.x, dot.x - 1);
}

TEST(Overlay, DashesAreAnchoredAtTheCorner) {
  using Spans = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    double a0, a1;
    Spans want;
  } cases[] = {
      {"25 px edge", 0, 25, {{0, 6}, {10, 16}, {20, 25}}},
      {"short edge", 5, 8, {{5, 8}}},
      {"empty edge", 5, 5, {}},
      {"stops past the canvas", 780, 2000, {{780, 786}, {790, 796}, {800, 806}}},
      {"starts 1000 px left", -1000, -975, {}},
      {"non-finite", -std::numeric_limits<double>::infinity(), 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::DashSpans(c.a0, c.a1, 0, 800), c.want) << c.name;
  const Spans left = detail::DashSpans(-1000, 20, 0, 800);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.front(), std::make_pair(-10.0, -4.0));
  const Spans far = detail::DashSpans(-1e15, 1e15, 0, 800);
  EXPECT_LE(far.size(), 84u);
}

TEST(Overlay, VisibleUnlessWhollyOutside) {
  Rig r;
  r.Picture();
  struct Case {
    double x, y, w, h;
    bool visible;
  } cases[] = {
      {10, 10, 5, 5, true},     {-20, 10, 10, 5, false}, {-20, 10, 20, 5, true},  {800, 0, 5, 5, true},
      {801, 0, 5, 5, false},    {0, 601, 5, 5, false},   {0, -6, 5, -1, false},   {900, 700, -200, -200, true},
  };
  r.Frame(Rig::Idle(), [&](Overlay& o) {
    for (const auto& c : cases) EXPECT_EQ(o.Visible(c.x, c.y, c.w, c.h), c.visible) << c.x << "," << c.y;
    EXPECT_EQ(o.Scale(), 1.0);
  });
}

}  // namespace
}  // namespace quev::ui
