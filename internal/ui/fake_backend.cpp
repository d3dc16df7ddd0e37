// Recording window layer for tests.
#include "ui/fake_backend.hpp"

#include <cstring>
#include <functional>
#include <string_view>

namespace quev::ui {

TextureID FakeBackend::CreateTexture(const uint8_t* rgba, int w, int h) {
  if (rgba == nullptr || w <= 0 || h <= 0) return nullptr;
  size_t n = size_t(w) * size_t(h);
  if (n > maxTexturePixels) return nullptr;
  auto id = reinterpret_cast<TextureID>(next_++);
  Texture t{w, h, std::vector<uint8_t>(rgba, rgba + n * 4)};
  const std::string_view bytes(reinterpret_cast<const char*>(rgba), n * 4);
  uploads.push_back(std::hash<std::string_view>{}(bytes) ^ (size_t(w) * 0x9e3779b97f4a7c15ull));
  textures.emplace(id, std::move(t));
  ++created;
  return id;
}

TextureID FakeBackend::CreateEmptyTexture(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  const size_t n = size_t(w) * size_t(h);
  if (n > maxTexturePixels) return nullptr;
  auto id = reinterpret_cast<TextureID>(next_++);
  Texture t{w, h, keepPixels ? std::vector<uint8_t>(n * 4) : std::vector<uint8_t>{}, true};
  textures.emplace(id, std::move(t));
  ++created;
  return id;
}

bool FakeBackend::UploadRows(TextureID tex, int y, int rows, const uint8_t* rgba) {
  auto it = textures.find(tex);
  if (it == textures.end() || !it->second.banded || rgba == nullptr) return false;
  Texture& t = it->second;
  if (y < 0 || rows <= 0 || rows > t.H - y) return false;
  if (failBandsAfter == 0) return false;
  if (failBandsAfter > 0) --failBandsAfter;
  const size_t row = size_t(t.W) * 4;
  if (!t.Pix.empty()) std::memcpy(t.Pix.data() + size_t(y) * row, rgba, size_t(rows) * row);
  bands.push_back({tex, y, rows});
  return true;
}

void FakeBackend::RedrawWithin(double s) {
  if (redrawWithin < 0 || s < redrawWithin) redrawWithin = s;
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
    redrawWithin = -1;
    frame();
    ++frames;
    if (afterRender) afterRender();
  }
}

}  // namespace quev::ui
