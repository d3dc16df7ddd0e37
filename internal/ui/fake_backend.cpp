// Recording window layer for tests.
#include "ui/fake_backend.hpp"

namespace quev::ui {

TextureID FakeBackend::CreateTexture(const uint8_t* rgba, int w, int h) {
  if (rgba == nullptr || w <= 0 || h <= 0) return nullptr;
  size_t n = size_t(w) * size_t(h);
  if (n > maxTexturePixels) return nullptr;
  auto id = reinterpret_cast<TextureID>(next_++);
  Texture t{w, h, std::vector<uint8_t>(rgba, rgba + n * 4)};
  textures.emplace(id, std::move(t));
  ++created;
  return id;
}

void FakeBackend::DeleteTexture(TextureID tex) {
  if (tex == nullptr) return;
  if (textures.erase(tex) > 0) ++deleted;
}

void FakeBackend::SetClearColor(float r, float g, float b) {
  clear[0] = r;
  clear[1] = g;
  clear[2] = b;
}

std::expected<WindowRect, common::Error> FakeBackend::WorkArea() const {
  if (!workAreaOK) return std::unexpected(common::Error("work area not available"));
  return workArea;
}

std::expected<RGBFrame, common::Error> FakeBackend::ReadBackBuffer() { return backBuffer; }

void FakeBackend::Run(const std::function<void()>& frame) {
  for (int i = 0; i < maxFrames && !closeRequested; ++i) {
    frame();
    ++frames;
    if (afterRender) afterRender();
  }
}

}  // namespace quev::ui
