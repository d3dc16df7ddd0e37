// A window layer that records what it is asked to do: the stand-in for tests and benchmarks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/backend.hpp"

namespace quev::ui {

class FakeBackend : public Backend {
 public:
  struct Texture {
    int W = 0, H = 0;
    std::vector<uint8_t> Pix;  // empty for a banded texture while keepPixels is off
    bool banded = false;       // made by CreateEmptyTexture
  };
  // One UploadRows call as it reached the layer.
  struct Band {
    TextureID tex = nullptr;
    int y = 0, rows = 0;
  };

  TextureID CreateTexture(const uint8_t* rgba, int w, int h) override;
  void DeleteTexture(TextureID tex) override;
  TextureID CreateEmptyTexture(int w, int h) override;
  bool UploadRows(TextureID tex, int y, int rows, const uint8_t* rgba) override;
  void SetClearColor(float r, float g, float b) override;
  void RequestClose() override { closeRequested = true; }
  bool CloseRequested() const override { return closeRequested; }
  void Hide() override { hidden = true; }
  void SetTitle(const std::string& t) override { title = t; }
  std::string Title() const override { return title; }
  void SetSizeLimits(int w, int h) override { minW = w; minH = h; }
  void SetSwapInterval(int i) override { swapInterval = i; }
  void SetDecorated(bool d) override { decorated = d; }
  WindowRect Window() const override { return window; }
  void SetPos(int x, int y) override { window.X = x; window.Y = y; }
  void SetSize(int w, int h) override { window.W = w; window.H = h; }
  void Iconify() override { ++iconified; }
  std::expected<WindowRect, common::Error> WorkArea() const override;
  uint64_t NativeWindow() const override { return native; }
  void SetContextHook(std::function<void()> h) override { contextHook = std::move(h); }
  void SetAfterRenderHook(std::function<void()> h) override { afterRender = std::move(h); }
  void SetTargetFPS(double f) override { fps = f; }
  std::expected<RGBFrame, common::Error> ReadBackBuffer() override;
  // Runs frame() until a close is requested or maxFrames frames have run.
  void Run(const std::function<void()>& frame) override;
  void SetIdleWait(bool on) override { idleWait = on; }
  void RedrawWithin(double s) override;

  // The live texture tex, or none.
  const Texture* Find(TextureID tex) const {
    auto it = textures.find(tex);
    return it == textures.end() ? nullptr : &it->second;
  }

  // Recorded state, open for tests.
  std::map<TextureID, Texture> textures;  // live textures
  int created = 0, deleted = 0;
  std::vector<Band> bands;  // every accepted band, in order
  // A hash of the pixels (and size) of each texture CreateTexture made, in order.
  std::vector<size_t> uploads;
  bool keepPixels = true;   // off: bands are recorded, their pixels not copied (large benches)
  int failBandsAfter = -1;  // from 0 on: that many more bands succeed, the later ones fail
  bool idleWait = false;
  double redrawWithin = -1;  // the smallest RedrawWithin since the last frame began; -1 none
  size_t maxTexturePixels = size_t(16384) * 16384;  // larger uploads give no texture
  float clear[3] = {0, 0, 0};
  bool closeRequested = false;
  bool hidden = false;
  std::string title;
  int minW = 0, minH = 0;
  int swapInterval = 1;
  bool decorated = true;
  WindowRect window{100, 100, 1600, 1000};
  bool workAreaOK = true;
  WindowRect workArea{0, 0, 1920, 1040};
  int iconified = 0;
  uint64_t native = 1;
  std::function<void()> contextHook, afterRender;
  double fps = 60;
  RGBFrame backBuffer;
  int maxFrames = 1;
  int frames = 0;

 private:
  uintptr_t next_ = 0x10000;  // clear of the headless font atlas (id 1), so draw commands tell them apart
};

}  // namespace quev::ui
