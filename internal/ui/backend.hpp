// The window layer as the toolkit and the shell see it: one native window with a GUI context.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace quev::ui {

// An uploaded RGBA texture as the GUI library draws it; 0 means none.
using TextureID = void*;

struct WindowRect {
  int X = 0, Y = 0, W = 0, H = 0;
};

// A read of the window's back buffer: W*H*3 bytes of RGB, top row first.
struct RGBFrame {
  int W = 0, H = 0;
  std::vector<uint8_t> Pix;
};

// Everything here is called on the UI thread only.
class Backend {
 public:
  virtual ~Backend() = default;

  // Linear-filtered RGBA8 texture from w*h*4 bytes; nullptr when it cannot be made.
  virtual TextureID CreateTexture(const uint8_t* rgba, int w, int h) = 0;
  virtual void DeleteTexture(TextureID tex) = 0;

  virtual void SetClearColor(float r, float g, float b) = 0;
  virtual void RequestClose() = 0;
  virtual bool CloseRequested() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;
  virtual void SetSizeLimits(int minW, int minH) = 0;
  virtual void SetSwapInterval(int interval) = 0;
  virtual void SetDecorated(bool decorated) = 0;
  virtual WindowRect Window() const = 0;  // position and size in screen pixels
  virtual void SetPos(int x, int y) = 0;
  virtual void SetSize(int w, int h) = 0;
  virtual void Iconify() = 0;  // the program's own window only
  // Takes the window off the screen at once (closing: jobs may still run to their end).
  virtual void Hide() = 0;
  // The primary monitor's work area; an error when it cannot be read.
  virtual std::expected<WindowRect, common::Error> WorkArea() const = 0;
  // The native handle of the own window (an X11 window id on Linux), 0 when none.
  virtual uint64_t NativeWindow() const = 0;

  // Called once after the GUI context exists (fonts are loaded there).
  virtual void SetContextHook(std::function<void()> hook) = 0;
  // Called after each frame is rendered, before the swap.
  virtual void SetAfterRenderHook(std::function<void()> hook) = 0;
  virtual void SetTargetFPS(double fps) = 0;
  // Reads the current back buffer; meant for the after-render hook. A frame buffer without
  // pixels (a minimised window) gives a frame of that size and no pixels.
  virtual std::expected<RGBFrame, common::Error> ReadBackBuffer() = 0;
  // Runs frame() once per frame until a close is requested.
  virtual void Run(const std::function<void()>& frame) = 0;
};

}  // namespace quev::ui
