// The window layer on GLFW: one window with an OpenGL 3.2 context (3.0 where the driver has no
// more) and the GUI library's GLFW and OpenGL 3 backends.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/error.hpp"
#include "ui/backend.hpp"
#include "ui/unpack_buffer.hpp"

struct GLFWwindow;
struct ImGuiContext;

namespace quev::ui {

// GLFW could not be initialised (no display, for one).
inline constexpr common::Sentinel ErrWindowSystem{"window system not available"};

struct WindowSpec {
  int W = 1600, H = 1000;
  std::string Title;
  bool Decorated = true;
  // The person's mouse, wheel and keys reach nothing (the self-test drives the pages).
  bool IgnoreInput = false;
  // Bands go through a pixel-unpack buffer also on a software renderer, where they otherwise
  // go straight from client memory (the buffer would only add a copy there).
  bool ForceUnpackBuffer = false;
};

class GlfwBackend final : public Backend {
 public:
  // Creates the window, its GL context and the GUI context. Only one layer exists at a time.
  // Errors: ErrWindowSystem when GLFW cannot start, else a text saying what failed.
  static common::Result<std::unique_ptr<GlfwBackend>> Create(const WindowSpec& spec);
  ~GlfwBackend() override;
  GlfwBackend(const GlfwBackend&) = delete;
  GlfwBackend& operator=(const GlfwBackend&) = delete;

  TextureID CreateTexture(const uint8_t* rgba, int w, int h) override;
  void DeleteTexture(TextureID tex) override;
  TextureID CreateEmptyTexture(int w, int h) override;
  bool UploadRows(TextureID tex, int y, int rows, const uint8_t* rgba) override;
  void SetClearColor(float r, float g, float b) override;
  void RequestClose() override;
  bool CloseRequested() const override;
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  void SetSizeLimits(int minW, int minH) override;
  void SetSwapInterval(int interval) override;
  void SetDecorated(bool decorated) override;
  WindowRect Window() const override;
  void SetPos(int x, int y) override;
  void SetSize(int w, int h) override;
  void Iconify() override;
  void Hide() override;
  std::expected<WindowRect, common::Error> WorkArea() const override;
  uint64_t NativeWindow() const override;
  void SetContextHook(std::function<void()> hook) override { contextHook_ = std::move(hook); }
  void SetAfterRenderHook(std::function<void()> hook) override { afterRender_ = std::move(hook); }
  void SetTargetFPS(double fps) override { fps_ = fps; }
  std::expected<RGBFrame, common::Error> ReadBackBuffer() override;
  void Run(const std::function<void()>& frame) override;
  void SetIdleWait(bool on) override { idleWait_ = on; }
  void RedrawWithin(double s) override;

  // Frames after an input or window event that are drawn whatever the pages want: the GUI
  // settles hover, layout and popups over the next frames.
  static constexpr int kSettleFrames = 3;
  // The longest sleep without any wish or event: the frame after it looks for changes nobody
  // asked for, and is drawn only when it finds one.
  static constexpr double kMaxIdleWait = 2.0;

  // Buffer swaps so far: frames that put something new on the screen.
  uint64_t Swaps() const { return swaps_; }
  // Textures made and not yet deleted.
  size_t LiveTextures() const { return live_.size(); }
  int MaxTextureSize() const { return maxTexture_; }
  // Whether bands go through a pixel-unpack buffer.
  bool UsesUnpackBuffer() const { return unpack_.Started(); }
  // The context's version as major * 10 + minor (32 for 3.2).
  int GLVersion() const { return glVersion_; }

 private:
  GlfwBackend() = default;
  void Pace();
  TextureID newTexture(int w, int h, const uint8_t* rgba, bool banded);
  // Sleeps as SetIdleWait describes; returns whether an event ended the sleep.
  bool waitForFrame();
  void noteTyped();
  // Input as GLFW reports it, queued so that each frame sees at most one change of a key or a
  // button: a press and its release within one frame land in two frames.
  struct inputEvent {
    enum Kind { Key, Button, Char } kind;
    int code = 0, scancode = 0, action = 0, mods = 0;
    double x = 0, y = 0;  // the pointer at a button event
  };
  static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void onButton(GLFWwindow* w, int button, int action, int mods);
  static void onChar(GLFWwindow* w, unsigned int c);
  static void onRefresh(GLFWwindow* w);
  void feedInput();
  std::deque<inputEvent> input_;
  bool buttons_[5] = {};
  bool pointerAtEvent_ = false;
  double eventX_ = 0, eventY_ = 0;

  GLFWwindow* win_ = nullptr;
  ImGuiContext* ctx_ = nullptr;
  bool glfwBackend_ = false, glBackend_ = false;
  std::function<void()> contextHook_, afterRender_;
  bool contextHookRan_ = false;
  float clear_[3] = {0, 0, 0};
  std::string title_;
  double fps_ = 60;
  int swapInterval_ = 1;
  int maxTexture_ = 0;
  int glVersion_ = 0;
  struct texture {
    int w = 0, h = 0;
    bool banded = false;
  };
  std::unordered_map<unsigned, texture> live_;
  UnpackBuffer unpack_;
  bool idleWait_ = false;
  double wantAt_ = -1;  // glfwGetTime of the earliest wished frame; -1 none
  int settle_ = 0;
  bool exposed_ = false;  // the window system asked for the contents again
  // What the screen shows: the last swapped frame's signature and the count of changes outside
  // the draw data up to it. A texture made, filled or deleted, or a new clear colour, changes
  // what equal draw data shows.
  bool shownValid_ = false;
  uint64_t shownSignature_ = 0, shownScreenChanges_ = 0, screenChanges_ = 0, swaps_ = 0;
  double cursorX_ = 0, cursorY_ = 0;
  int64_t nextFrameNS_ = 0;
  bool ignoreInput_ = false;
};

}  // namespace quev::ui
