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
  // A w x h texture whose pixels come later through UploadRows; nullptr when it cannot be made
  // (a side over the driver's limit, no memory). Rows not yet uploaded hold nothing defined.
  virtual TextureID CreateEmptyTexture(int w, int h) = 0;
  // Fills rows [y, y + rows) of a texture from CreateEmptyTexture with rows * w * 4 bytes
  // (row y first). False when the texture is not such a one, the rows lie outside it or the
  // driver refuses; the texture then stays as it was.
  virtual bool UploadRows(TextureID tex, int y, int rows, const uint8_t* rgba) = 0;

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

  // Off (the default): every frame is drawn. On: after a frame the loop sleeps until an input
  // or window event or the earliest RedrawWithin of that frame, and draws nothing meanwhile;
  // a few frames still follow each event, for the GUI to settle. A frame that no event woke and
  // that equals the one on the screen is not drawn either.
  virtual void SetIdleWait(bool on) = 0;
  // Called during a frame: the next frame is wanted at most s seconds from now (0: at once).
  virtual void RedrawWithin(double s) = 0;
};

}  // namespace quev::ui
