// The GLFW window layer on a private X server with Mesa's software renderer.
#include "ui/glfw_backend.hpp"

#include <link.h>
#include <poll.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>

#include "common/process.hpp"
#include "imgui.h"
#include "ui/rgba_pool.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/viewer.hpp"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quev::ui {
namespace {

using Clock = std::chrono::steady_clock;

class GlfwLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    auto display = testing::TestDisplay::Get();
    ASSERT_TRUE(display) << display.error().Message();
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    layer_.reset();
    if (x_ != nullptr) XCloseDisplay(x_);
  }
  GlfwBackend& Open(WindowSpec spec) {
    auto b = GlfwBackend::Create(spec);
    EXPECT_TRUE(b) << b.error().Message();
    if (!b) std::abort();
    layer_ = std::move(*b);
    return *layer_;
  }
  // Waits (bounded) until the server shows what the layer asked for on its own connection.
  template <class F>
  bool Eventually(F&& done) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      pollfd p{ConnectionNumber(x_), POLLIN, 0};
      ::poll(&p, 1, 10);
    }
    return true;
  }
  // The decorations field of the window's Motif hints; -1 when it is not set.
  long Decorations(GlfwBackend& w) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_, Window(w.NativeWindow()), XInternAtom(x_, "_MOTIF_WM_HINTS", False), 0, 5, False,
                       AnyPropertyType, &type, &format, &n, &after, &data);
    long out = -1;
    if (data != nullptr && format == 32 && n == 5) {
      auto* hints = reinterpret_cast<unsigned long*>(data);
      if (hints[0] & 2) out = long(hints[2]);  // flags: the decorations field is set
    }
    if (data != nullptr) XFree(data);
    return out;
  }
  Display* x_ = nullptr;
  std::unique_ptr<GlfwBackend> layer_;
};

TEST(GlfwLayerStart, NoDisplayIsAWindowSystemError) {
  const char* was = std::getenv("DISPLAY");
  std::string saved = was != nullptr ? was : "";
  ::unsetenv("DISPLAY");
  auto b = GlfwBackend::Create({640, 480, "t", true});
  if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().Is(ErrWindowSystem));
}

// The driver reads its version override once per process, and a context start that fails leaves
// the process's GL state unusable for later windows: such cases run in a child of their own.
// The child runs the case below with the override in QUEV_GL_CHILD and reports through its
// exit code; its output comes back for the message.
struct ChildRun {
  common::ExitStatus status;
  std::string output;
};

ChildRun RunGLChild(const char* version) {
  ::setenv("QUEV_GL_CHILD", version, 1);
  auto child = common::Spawn({"/proc/self/exe", "--gtest_filter=GlfwLayerChild.DISABLED_Context",
                              "--gtest_also_run_disabled_tests"},
                             true, true);
  ::unsetenv("QUEV_GL_CHILD");
  if (!child) return {{}, child.error().Message()};
  auto st = child->Wait(std::chrono::seconds(60));
  if (!st) return {{}, st.error().Message()};
  return {*st, child->Output()};
}

// Run only as the child of the cases below.
TEST(GlfwLayerChild, DISABLED_Context) {
  const char* version = std::getenv("QUEV_GL_CHILD");
  ASSERT_NE(version, nullptr) << "started by RunGLChild only";
  ::setenv("MESA_GL_VERSION_OVERRIDE", version, 1);
  auto b = GlfwBackend::Create({640, 480, "t", false});
  if (std::string_view(version) == "2.1") {
    ASSERT_FALSE(b);
    EXPECT_FALSE(b.error().Is(ErrWindowSystem));
    EXPECT_TRUE(b.error().Message().starts_with("window: cannot create a window with an OpenGL 3.0 context: "))
        << b.error().Message();
    return;
  }
  ASSERT_TRUE(b) << b.error().Message();
  GlfwBackend& w = **b;
  EXPECT_LT(w.GLVersion(), 32);
  EXPECT_GE(w.GLVersion(), 30);
  // The flag as the first frame sees it.
  w.SetSwapInterval(0);
  bool vtxOffset = true;
  w.Run([&] {
    vtxOffset = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0;
    w.RequestClose();
  });
  EXPECT_FALSE(vtxOffset);
}

void ExpectChildPasses(const char* version) {
  SCOPED_TRACE(version);
  auto display = testing::TestDisplay::Get();
  ASSERT_TRUE(display) << display.error().Message();
  ChildRun r = RunGLChild(version);
  EXPECT_EQ(r.status.Code, 0) << r.output;
  EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
}

TEST(GlfwLayerStart, NoGLContextIsAnErrorText) { ExpectChildPasses("2.1"); }

TEST(GlfwLayerStart, OlderContextsHaveNoVertexOffsets) {
  for (const char* version : {"3.0", "3.1COMPAT"}) ExpectChildPasses(version);
}

TEST_F(GlfwLayer, RendersClearColourAndShapesTopRowFirst) {
  GlfwBackend& w = Open({640, 480, "render", false});
  EXPECT_FALSE(GlfwBackend::Create({640, 480, "second", true})) << "one layer at a time";
  w.SetClearColor(0.17f, 0.17f, 0.17f);
  w.SetSwapInterval(0);
  int hookFrames = -1, frames = 0;
  w.SetContextHook([&] { hookFrames = ImGui::GetCurrentContext() != nullptr ? frames : -2; });
  std::expected<RGBFrame, common::Error> read = std::unexpected(common::Error("not read"));
  w.SetAfterRenderHook([&] {
    read = w.ReadBackBuffer();
    w.RequestClose();
  });
  w.Run([&] {
    ++frames;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(100, 50), ImVec2(200, 150), IM_COL32(200, 30, 60, 255));
  });
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(hookFrames, 0) << "the context hook runs once, before the first frame";
  ASSERT_TRUE(read) << read.error().Message();
  ASSERT_EQ(read->W, 640);
  ASSERT_EQ(read->H, 480);
  ASSERT_EQ(read->Pix.size(), size_t(640 * 480 * 3));
  auto at = [&](int x, int y) {
    const uint8_t* p = read->Pix.data() + (size_t(y) * 640 + size_t(x)) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> bg{43, 43, 43}, rect{200, 30, 60};
  EXPECT_EQ(at(10, 10), bg);
  EXPECT_EQ(at(150, 60), rect);
  EXPECT_EQ(at(150, 480 - 60), bg) << "rows come top row first";
  EXPECT_EQ(at(639, 479), bg);

  EXPECT_EQ(Decorations(w), 0) << "made undecorated";
}

TEST_F(GlfwLayer, DecorationFollowsTheFlag) {
  GlfwBackend& w = Open({640, 480, "decor", true});
  for (bool on : {false, true, false}) {
    w.SetDecorated(on);
    glfwPollEvents();  // what the next frame does first; it sends what GLFW holds back
    EXPECT_TRUE(Eventually([&] { return Decorations(w) == (on ? 1 : 0); })) << on;
  }
}

TEST_F(GlfwLayer, TexturesAreLinearRGBAAndAllDeleted) {
  GlfwBackend& w = Open({320, 240, "textures", true});
  const int tw = 5860, th = 4020;
  const size_t bytes = size_t(tw) * th * 4;
  double totalMS = 0;
  {
    Viewer viewer(&w);
    std::vector<TextureID> made;
    for (int i = 0; i < 100; ++i) {  // an image page replacing its picture
      RGBABuffer pix = GetRGBA(bytes);
      pix.assign(bytes, uint8_t(i));
      auto t0 = Clock::now();
      viewer.SetImage(tw, th, std::move(pix));
      while (viewer.Uploading()) viewer.Pump();
      glFinish();
      totalMS += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ASSERT_TRUE(viewer.HasImage()) << i;
      for (const auto& st : viewer.Strips()) made.push_back(st.Tex);
      EXPECT_EQ(w.LiveTextures(), viewer.Strips().size()) << i;
    }
    viewer.Clear();
    EXPECT_EQ(w.LiveTextures(), 0u);
    for (TextureID t : made) EXPECT_FALSE(glIsTexture(GLuint(reinterpret_cast<uintptr_t>(t))));
    // Larger than the GL limit: no texture, the viewer shows its background.
    viewer.SetImage(w.MaxTextureSize() + 1, 1, GetRGBA(size_t(w.MaxTextureSize() + 1) * 4));
    EXPECT_FALSE(viewer.HasImage());
  }
  std::printf("upload of a %dx%d texture: %.1f ms on average\n", tw, th, totalMS / 100);

  // What cannot become a texture gives none.
  const int big = w.MaxTextureSize() + 1;
  std::vector<uint8_t> row(size_t(big) * 4);
  struct Case {
    const uint8_t* data;
    int w, h;
  } refused[] = {{row.data(), big, 1}, {row.data(), 1, big}, {row.data(), 0, 1}, {row.data(), 1, -1}, {nullptr, 1, 1}};
  for (const auto& c : refused) EXPECT_EQ(w.CreateTexture(c.data, c.w, c.h), nullptr) << c.w << "x" << c.h;
  EXPECT_EQ(w.LiveTextures(), 0u);
  w.DeleteTexture(reinterpret_cast<TextureID>(uintptr_t(12345)));  // not ours: ignored
}

// A large picture goes up in bands within the frame budget and arrives whole; what is left mid-way
// (the window resized, the viewer gone) leaves no texture behind. Both ways a band can travel:
// straight from client memory, and through a pixel-unpack buffer (forced on this renderer).
class GlfwBands : public GlfwLayer, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Paths, GlfwBands, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "UnpackBuffer" : "ClientMemory"; });

TEST_P(GlfwBands, ArriveWholeAndLeaveNothingBehind) {
  WindowSpec spec{320, 240, "bands", true};
  spec.ForceUnpackBuffer = GetParam();
  GlfwBackend& w = Open(spec);
  const bool software = SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  EXPECT_EQ(w.UsesUnpackBuffer(), GetParam() || !software);
  const int tw = 5860, th = 4020;
  const size_t bytes = size_t(tw) * th * 4;
  RGBABuffer src(bytes, common::kNoFill);  // every byte is written below
  for (size_t i = 0; i < bytes; ++i) src[i] = uint8_t(i * 2654435761u >> 13);
  std::vector<double> pumps;
  {
    Viewer viewer(&w);
    RGBABuffer copy = src;
    const auto s0 = Clock::now();
    viewer.SetImage(tw, th, std::move(copy));
    viewer.Pump();
    glFinish();
    pumps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    std::printf("hand-over of a %dx%d picture with its first frame of upload: %.1f ms\n", tw, th, pumps.back());
    pumps.clear();
    while (viewer.Uploading()) {
      if (pumps.size() == 1) w.SetSize(400, 300);  // the window resized mid-upload
      const auto t0 = Clock::now();
      viewer.Pump();
      glFinish();
      pumps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    ASSERT_TRUE(viewer.HasImage());
    const size_t strips = viewer.Strips().size();
    EXPECT_GT(strips, 1u);
    EXPECT_EQ(w.LiveTextures(), strips);
    // Each strip holds its rows and the neighbours beyond its seams.
    const size_t row = size_t(tw) * 4;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (const auto& st : viewer.Strips()) {
      std::vector<uint8_t> got(row * size_t(st.TH));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(st.Tex)));
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
      EXPECT_TRUE(std::equal(got.begin(), got.end(), src.begin() + ptrdiff_t(size_t(st.T0) * row))) << st.Y0;
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    viewer.SetImage(tw, th, RGBABuffer(src));
    viewer.Pump();
    ASSERT_TRUE(viewer.Uploading());
    EXPECT_GT(w.LiveTextures(), strips) << "the shown picture and the one on its way";
  }
  EXPECT_EQ(w.LiveTextures(), 0u) << "the viewer gone mid-upload";
  std::sort(pumps.begin(), pumps.end());
  std::printf("%dx%d in %zu frames of upload: median %.1f ms, longest %.1f ms\n", tw, th, pumps.size(),
              pumps[pumps.size() / 2], pumps.back());
  EXPECT_GE(pumps.size(), 2u) << "more than one frame of upload";

  // Wider than the GL limit: no band starts, the viewer shows its background.
  {
    Viewer viewer(&w);
    const int wide = w.MaxTextureSize() + 1, rows = int(Viewer::kBandPixels / wide) + 1;
    viewer.SetImage(wide, rows, GetRGBA(size_t(wide) * size_t(rows) * 4));
    viewer.Pump();
    EXPECT_FALSE(viewer.Uploading());
    EXPECT_FALSE(viewer.HasImage());
    EXPECT_EQ(w.LiveTextures(), 0u);
  }

  // Bands that do not fit the texture, or a texture not made for bands, are refused.
  TextureID t = w.CreateEmptyTexture(4, 4);
  ASSERT_NE(t, nullptr);
  uint8_t px[4 * 4 * 4] = {};
  for (size_t i = 0; i < sizeof px; ++i) px[i] = uint8_t(i * 7 + 1);
  EXPECT_TRUE(w.UploadRows(t, 0, 4, px));
  EXPECT_FALSE(w.UploadRows(t, 2, 3, px));
  EXPECT_FALSE(w.UploadRows(t, -1, 1, px));
  // After the bands, a whole upload reads client memory again.
  GLint bound = -1;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  TextureID whole = w.CreateTexture(px, 4, 4);
  ASSERT_NE(whole, nullptr);
  uint8_t got[sizeof px] = {};
  glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(whole)));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(px)));
  EXPECT_FALSE(w.UploadRows(whole, 0, 1, px));
  EXPECT_EQ(w.CreateEmptyTexture(w.MaxTextureSize() + 1, 1), nullptr);
  w.DeleteTexture(t);
  w.DeleteTexture(whole);
  EXPECT_EQ(w.LiveTextures(), 0u);
}

TEST_F(GlfwLayer, SizeLimitsShowInTheSizeHints) {
  GlfwBackend& w = Open({1000, 700, "limits", true});
  w.SetSizeLimits(960, 600);
  XSizeHints h{};
  long supplied = 0;
  ASSERT_TRUE(Eventually([&] {
    return XGetWMNormalHints(x_, Window(w.NativeWindow()), &h, &supplied) != 0 && (h.flags & PMinSize) != 0;
  }));
  EXPECT_EQ(h.min_width, 960);
  EXPECT_EQ(h.min_height, 600);
  EXPECT_FALSE(h.flags & PMaxSize);
}

TEST_F(GlfwLayer, IconifyAsksForTheIconicStateOfTheOwnWindow) {
  GlfwBackend& w = Open({640, 480, "iconify", true});
  XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
  XSync(x_, False);
  w.Iconify();
  const Atom change = XInternAtom(x_, "WM_CHANGE_STATE", False);
  bool seen = false;
  ASSERT_TRUE(Eventually([&] {
    while (XPending(x_) > 0) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == ClientMessage && e.xclient.message_type == change && e.xclient.window == w.NativeWindow() &&
          e.xclient.data.l[0] == IconicState) {
        seen = true;
      }
    }
    return seen;
  }));
}

TEST_F(GlfwLayer, PlacesAndReadsItsWindow) {
  GlfwBackend& w = Open({640, 480, "place", true});
  const WindowRect cases[] = {{100, 50, 800, 600}, {0, 0, 960, 1080}, {960, 0, 960, 1080}};
  for (const auto& r : cases) {
    w.SetPos(r.X, r.Y);
    w.SetSize(r.W, r.H);
    WindowRect got = w.Window();
    EXPECT_EQ(got.X, r.X);
    EXPECT_EQ(got.Y, r.Y);
    EXPECT_EQ(got.W, r.W);
    EXPECT_EQ(got.H, r.H);
  }
  auto area = w.WorkArea();  // bare Xvfb: no work area property, the whole screen
  ASSERT_TRUE(area) << area.error().Message();
  EXPECT_EQ(area->W, 1920);
  EXPECT_EQ(area->H, 1080);
  w.SetTitle("Color QUEV Camera Studio");
  EXPECT_EQ(w.Title(), "Color QUEV Camera Studio");
}

TEST_F(GlfwLayer, PacesToTheTargetRateWithoutVerticalSync) {
  GlfwBackend& w = Open({320, 240, "pace", true});
  w.SetSwapInterval(0);
  w.SetTargetFPS(50);
  int frames = 0;
  auto t0 = Clock::now();
  w.Run([&] {
    if (++frames == 6) w.RequestClose();
  });
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_GE(ms, 5 * 20.0) << "six frames at 50 per second take at least five periods";
}

// Xvfb's swap never waits for a display, as on software GL or remote X: the layer paces itself.
// A loaded machine may give fewer frames, never more, and sleeping costs no CPU time.
TEST_F(GlfwLayer, PacesWithVerticalSyncWhereTheSwapDoesNotWait) {
  GlfwBackend& w = Open({320, 240, "pace vsync", true});
  w.SetSwapInterval(1);
  w.SetTargetFPS(60);
  int frames = 0;
  timespec cpu0{}, cpu1{};
  Clock::time_point t0;
  w.Run([&] {
    if (frames == 0) {  // the first frame starts the clock: context and font set-up lie before it
      t0 = Clock::now();
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    }
    ++frames;
    if (Clock::now() - t0 >= std::chrono::seconds(2)) w.RequestClose();
  });
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = double(cpu1.tv_sec - cpu0.tv_sec) + double(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
  const double fps = (frames - 1) / s;
  std::printf("%d frames in %.2f s: %.1f per second, %.3f s of CPU time\n", frames, s, fps, cpu);
  EXPECT_LE(fps, 65);
  EXPECT_LT(cpu, 0.5);
}

// With the idle wait on, frames come only for an event or a wish: a second without either draws
// the settling frames and no more, and a pointer move wakes the loop at once. A wished frame
// is swapped only when it shows something new; a window system's expose still redraws.
TEST_F(GlfwLayer, IdleFramesWaitForAnEventOrAWish) {
  GlfwBackend& w = Open({320, 240, "idle", true});
  w.SetSwapInterval(0);
  w.SetIdleWait(true);
  const double kMaxWait = GlfwBackend::kMaxIdleWait;
  constexpr int kChanging = 5, kSteady = 20;
  int frames = 0, idleFrames = 0, changing = 0, steady = 0;
  uint64_t swapsBefore = 0, changingSwaps = 0, steadySwaps = 0, exposeSwaps = 0;
  double moveGap = -1, exposeGap = -1;
  Clock::time_point t0, moved, exposed, closed;
  timespec cpu0{}, cpu1{};
  enum { idle, changes, holds, exposing, moving, done } phase = idle;
  // A mark whose place the changing frames move; the later frames keep it where it stopped.
  float markX = 10;
  w.Run([&] {
    if (frames++ == 0) t0 = Clock::now();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    switch (phase) {
      case idle:
        if (s < 1.0) {
          ++idleFrames;
          if (idleFrames == GlfwBackend::kSettleFrames + 1) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
          w.RedrawWithin(1.0 - s);
          break;
        }
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        phase = changes;
        swapsBefore = w.Swaps();
        [[fallthrough]];
      case changes:
        if (changing++ < kChanging) {
          markX += 10;
          w.RedrawWithin(0.01);
          break;
        }
        changingSwaps = w.Swaps() - swapsBefore;
        swapsBefore = w.Swaps();
        phase = holds;
        [[fallthrough]];
      case holds:
        if (steady++ < kSteady) {
          w.RedrawWithin(0.01);
          break;
        }
        steadySwaps = w.Swaps() - swapsBefore;
        swapsBefore = w.Swaps();
        phase = exposing;
        XClearArea(x_, Window(w.NativeWindow()), 0, 0, 0, 0, True);
        XFlush(x_);
        exposed = Clock::now();
        break;
      case exposing:
        exposeGap = std::chrono::duration<double>(Clock::now() - exposed).count();
        phase = moving;
        XWarpPointer(x_, 0, Window(w.NativeWindow()), 0, 0, 0, 0, 40 + frames, 30);
        XFlush(x_);
        moved = Clock::now();
        break;
      case moving:
        exposeSwaps = w.Swaps() - swapsBefore;  // the exposed frame's swap, counted after it
        moveGap = std::chrono::duration<double>(Clock::now() - moved).count();
        phase = done;
        w.RequestClose();
        closed = Clock::now();
        break;
      case done: break;
    }
    if (phase != idle) ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(markX, 10), ImVec2(markX + 8, 18), 0xff00ffffu);
  });
  const double closing = std::chrono::duration<double>(Clock::now() - closed).count();
  EXPECT_LT(closing, kMaxWait / 2) << "a close asked for ends the loop without a wait";
  const double cpu = double(cpu1.tv_sec - cpu0.tv_sec) + double(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
  std::printf("idle second: %d frames, %.3f s of CPU time after the settling frames; %d unchanged wished frames: "
              "%llu swaps; expose drawn after %.1f ms, pointer move after %.1f ms\n",
              idleFrames, cpu, kSteady, (unsigned long long)steadySwaps, exposeGap * 1e3, moveGap * 1e3);
  EXPECT_LE(idleFrames, GlfwBackend::kSettleFrames + 2);
  EXPECT_EQ(changingSwaps, uint64_t(kChanging)) << "each frame that moved the mark is shown";
  EXPECT_EQ(steadySwaps, 0u) << "a wished frame equal to the one shown is not swapped";
  EXPECT_GE(exposeGap, 0);
  EXPECT_LT(exposeGap, kMaxWait / 2) << "the expose, not the longest wait, ended the sleep";
  EXPECT_EQ(exposeSwaps, 1u) << "the frame the expose woke is drawn, though equal to the one shown";
  EXPECT_GE(moveGap, 0);
  EXPECT_LT(moveGap, kMaxWait / 2) << "the move, not the longest wait, ended the sleep";
}

// The renderer may use vertex offsets only where the context has them (3.2).
TEST_F(GlfwLayer, VertexOffsetFlagMatchesTheContextVersion) {
  GlfwBackend& w = Open({320, 240, "version", true});
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  EXPECT_EQ(w.GLVersion(), major * 10 + minor);
  EXPECT_GE(w.GLVersion(), 32) << "the driver here has 3.2 and more";
  const bool flag = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0;
  EXPECT_EQ(flag, w.GLVersion() >= 32);
}

// At a low frame rate a key or button goes down and up between two frames: the press lands in
// one frame, the release in the next, a click where it happened.
TEST_F(GlfwLayer, ATapBetweenTwoFramesReachesTheWidgets) {
  GlfwBackend& w = Open({640, 480, "taps", false});
  w.SetSwapInterval(0);
  GLFWwindow* gw = glfwGetCurrentContext();
  // GLFW's own callbacks, as the window system's events call them.
  GLFWkeyfun key = glfwSetKeyCallback(gw, nullptr);
  glfwSetKeyCallback(gw, key);
  GLFWmousebuttonfun button = glfwSetMouseButtonCallback(gw, nullptr);
  glfwSetMouseButtonCallback(gw, button);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(button, nullptr);
  int frames = 0, enterFrames = 0, clicks = 0;
  w.Run([&] {
    ++frames;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(640, 480));
    ImGui::Begin("taps", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorScreenPos(ImVec2(100, 100));
    if (ImGui::Button("b", ImVec2(80, 40))) ++clicks;
    ImGui::End();
    if (ImGui::IsKeyPressed(GLFW_KEY_ENTER, false)) ++enterFrames;
    if (frames == 3) {
      key(gw, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
      key(gw, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
      glfwSetCursorPos(gw, 120, 110);
      button(gw, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
      button(gw, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
      glfwSetCursorPos(gw, 500, 400);  // gone before the next frame
    }
    if (frames == 8) w.RequestClose();
  });
  EXPECT_EQ(enterFrames, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GlfwLayer, OneDrawListBeyond65536VerticesStillRendersItsLastShape) {
  GlfwBackend& w = Open({640, 480, "large mesh", false});
  w.SetClearColor(0, 0, 0);
  w.SetSwapInterval(0);
  bool vtxOffset = false;
  std::expected<RGBFrame, common::Error> read = std::unexpected(common::Error("not read"));
  w.SetAfterRenderHook([&] {
    read = w.ReadBackBuffer();
    w.RequestClose();
  });
  w.Run([&] {
    vtxOffset = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // 20,000 quads of 4 vertices each: the green one lies past what 16-bit indices reach.
    for (int i = 0; i < 20000; ++i) dl->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(200, 30, 60, 255));
    dl->AddRectFilled(ImVec2(300, 200), ImVec2(340, 240), IM_COL32(0, 220, 0, 255));
  });
  EXPECT_TRUE(vtxOffset);
  ASSERT_TRUE(read) << read.error().Message();
  const uint8_t* p = read->Pix.data() + (size_t(220) * 640 + 320) * 3;
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 220, 0}));
}

}  // namespace
}  // namespace quev::ui
