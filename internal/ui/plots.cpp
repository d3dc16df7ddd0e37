// Histogram and heat map drawn on the window's draw list.
#include "ui/plots.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/primitives.hpp"
#include "ui/theme.hpp"

namespace quev::ui {
namespace {

// The sunken edge 2 px outside the plot area, and the area taken as an item.
void Frame(ImDrawList* dl, ImVec2 at, ImVec2 size, const std::string& id) {
  DrawEdge(dl, ImVec2(at.x - 2, at.y - 2), ImVec2(at.x + size.x + 2, at.y + size.y + 2), kEdgeSunken);
  // The library refuses an empty item.
  ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
}

}  // namespace

void Histogram(std::string_view id, std::span<const int64_t, 256> bins, int marked, float height) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x, h = height;
  const ThemeColors& p = themePalette;
  FillRect(dl, at, ImVec2(at.x + w, at.y + h), p.plotBg);
  for (float f : {0.25f, 0.5f, 0.75f}) {
    const float y = at.y + h * f;
    FillRect(dl, ImVec2(at.x, y), ImVec2(at.x + w, y + 1), p.plotGrid);
  }
  int64_t largest = 0;
  for (int64_t c : bins) largest = std::max(largest, c);
  if (largest > 0) {
    const double top = std::log(double(largest) + 1);
    const float bw = std::max(w / 256, 1.0f), bottom = at.y + h;
    for (int i = 0; i < 256; ++i) {
      if (bins[size_t(i)] <= 0) continue;
      // Rounded to whole pixels: the logarithms' last bits would otherwise decide a pixel.
      const float bh = float(std::round((double(h) - 2) * (std::log(double(bins[size_t(i)]) + 1) / top)));
      const float x = at.x + float(i) * w / 256;
      FillRect(dl, ImVec2(x, bottom - bh), ImVec2(x + bw, bottom), i == marked ? p.plotMark : p.plotBar);
    }
  }
  Frame(dl, at, ImVec2(w, h), "##hist-" + std::string(id));
}

ImU32 heatColor(double value) {
  if (std::isnan(value)) return rgba(0, 0, 0);
  const double g = std::clamp((value + 1) / 2, 0.0, 1.0);
  if (g < 0.5) return rgba(0, 0, unsigned(g * 510));
  const double t = (g - 0.5) * 2;
  return rgba(unsigned(255 * t), unsigned(255 * t), unsigned(255 * (1 - t)));
}

void Heatmap(std::string_view id, const core::NccSurface* surface, float side) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  FillRect(dl, at, ImVec2(at.x + side, at.y + side), themePalette.plotBg);
  if (surface != nullptr && surface->Width > 0 && surface->Height > 0) {
    const int64_t W = surface->Width, H = surface->Height;
    const float cw = side / float(W), ch = side / float(H);
    const size_t n = size_t(std::min<uint64_t>(uint64_t(W) * uint64_t(H), surface->Values.size()));
    size_t best = n;
    for (size_t i = 0; i < n; ++i) {
      const float v = surface->Values[i];
      const float x = at.x + float(int64_t(i) % W) * cw, y = at.y + float(int64_t(i) / W) * ch;
      // Half a pixel larger, so neighbouring cells leave no seam.
      strip(dl, x, y, x + cw + 0.5f, y + ch + 0.5f, heatColor(v));
      if (!std::isnan(v) && (best == n || v > surface->Values[best])) best = i;
    }
    if (best < n) {
      const ImVec2 c(at.x + (float(int64_t(best) % W) + 0.5f) * cw, at.y + (float(int64_t(best) / W) + 0.5f) * ch);
      dl->AddCircle(c, 5, rgba(0, 255, 0), 0, 2);
    }
  }
  Frame(dl, at, ImVec2(side, side), "##heat-" + std::string(id));
}

}  // namespace quev::ui
