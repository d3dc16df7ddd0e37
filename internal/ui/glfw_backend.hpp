// The window layer on GLFW: one window with an OpenGL 3.0 context and the GUI library's GLFW and
// OpenGL 3 backends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/error.hpp"
#include "ui/backend.hpp"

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
  std::expected<WindowRect, common::Error> WorkArea() const override;
  uint64_t NativeWindow() const override;
  void SetContextHook(std::function<void()> hook) override { contextHook_ = std::move(hook); }
  void SetAfterRenderHook(std::function<void()> hook) override { afterRender_ = std::move(hook); }
  void SetTargetFPS(double fps) override { fps_ = fps; }
  std::expected<RGBFrame, common::Error> ReadBackBuffer() override;
  void Run(const std::function<void()>& frame) override;

  // Textures made and not yet deleted.
  size_t LiveTextures() const { return live_.size(); }
  int MaxTextureSize() const { return maxTexture_; }

 private:
  GlfwBackend() = default;
  void Pace();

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
  std::unordered_set<unsigned> live_;
  int64_t nextFrameNS_ = 0;
  bool ignoreInput_ = false;
};

}  // namespace quev::ui
