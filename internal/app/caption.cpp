// The custom caption: title bar with its buttons, window drag, maximise and the resize edges.
#include "app/caption.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "ui/buttons.hpp"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

// Mouse deltas beyond this are not real gestures; bounding them keeps the integer maths exact.
constexpr float kMaxDelta = 1 << 20;

int roundedDelta(float d) { return static_cast<int>(std::lround(std::clamp(d, -kMaxDelta, kMaxDelta))); }

}  // namespace

int edgesAt(ImVec2 m, float x, float y, float w, float h) {
  int e = 0;
  if (x <= m.x && m.x < x + kResizeBand) e |= kEdgeLeft;
  if (x + w - kResizeBand < m.x && m.x <= x + w) e |= kEdgeRight;
  if (y <= m.y && m.y < y + kResizeBand) e |= kEdgeTop;
  if (y + h - kResizeBand < m.y && m.y <= y + h) e |= kEdgeBottom;
  return e;
}

ImGuiMouseCursor edgeCursor(int e) {
  const bool l = e & kEdgeLeft, r = e & kEdgeRight, t = e & kEdgeTop, b = e & kEdgeBottom;
  if ((l && t) || (r && b)) return ImGuiMouseCursor_ResizeNWSE;
  if ((r && t) || (l && b)) return ImGuiMouseCursor_ResizeNESW;
  if (l || r) return ImGuiMouseCursor_ResizeEW;
  return ImGuiMouseCursor_ResizeNS;
}

Placement resizedPlacement(int edges, Placement p, ImVec2 delta) {
  const int dx = roundedDelta(delta.x), dy = roundedDelta(delta.y);
  if (edges & kEdgeRight) p.W += dx;
  if (edges & kEdgeLeft) {
    p.W -= dx;
    p.X += dx;
  }
  if (edges & kEdgeBottom) p.H += dy;
  if (edges & kEdgeTop) {
    p.H -= dy;
    p.Y += dy;
  }
  if (p.W < kMinWindowW) {
    if (edges & kEdgeLeft) p.X += p.W - kMinWindowW;
    p.W = kMinWindowW;
  }
  if (p.H < kMinWindowH) {
    if (edges & kEdgeTop) p.Y += p.H - kMinWindowH;
    p.H = kMinWindowH;
  }
  return p;
}

void App::enableChrome() {
  chrome.on = true;
  if (be) be->SetDecorated(false);
}

float App::captionHeight() const { return chrome.on ? ui::sc(22) : 0; }

ImVec2 App::screenMouse() const {
  const ImVec2 m = ImGui::GetIO().MousePos;
  if (!be) return m;
  const ui::WindowRect w = be->Window();
  return ImVec2(static_cast<float>(w.X) + m.x, static_cast<float>(w.Y) + m.y);
}

std::optional<ui::WindowRect> App::chromeWorkArea() const {
  if (!be) return std::nullopt;
  auto area = be->WorkArea();
  // A work area without extent is as good as none: maximising to it would hide the window.
  if (!area || area->W <= 0 || area->H <= 0) return std::nullopt;
  return *area;
}

void App::toggleMaximise() {
  if (!be) return;
  if (chrome.maxed) {
    be->SetPos(chrome.restore[0], chrome.restore[1]);
    be->SetSize(chrome.restore[2], chrome.restore[3]);
    chrome.maxed = false;
    return;
  }
  const std::optional<ui::WindowRect> area = chromeWorkArea();
  if (!area) return;
  const ui::WindowRect w = be->Window();
  chrome.restore[0] = w.X;
  chrome.restore[1] = w.Y;
  chrome.restore[2] = w.W;
  chrome.restore[3] = w.H;
  be->SetPos(area->X, area->Y);
  be->SetSize(area->W, area->H);
  chrome.maxed = true;
}

void App::drawCaption(float x, float y, float w, float h) {
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // The bar is lower than the library's minimum window size, which would let it cover the menus.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::Begin("##caption", nullptr, flags);
  ImGui::PopStyleVar(3);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  ui::Caption(dl, ImVec2(x, y), ImVec2(x + w, y + h), WindowTitle(profile),
              ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow));

  const float bw = ui::sc(18), g = ui::sc(3), bh = h - ui::sc(6);
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::InvisibleButton("##caption-drag", ImVec2(std::max(1.0f, w - 3 * bw - 4 * g), std::max(1.0f, h)));
  bool toggled = false;
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    toggleMaximise();
    toggled = true;
  }
  // The press that completes a double click starts no drag: on X11 the position read right
  // after a restore can still be the maximised one. A press on the resize band along the top
  // and the sides belongs to the resize edges, which show their cursor there.
  const bool onEdge =
      chrome.on && (edgesAt(ImGui::GetIO().MousePos, x, y, w, h) & (kEdgeLeft | kEdgeRight | kEdgeTop)) != 0;
  if (ImGui::IsItemActivated() && !toggled && !onEdge && !chrome.maxed && be) {
    const ui::WindowRect win = be->Window();
    chrome.drag = true;
    chrome.startMouse = screenMouse();
    chrome.startWin[0] = win.X;
    chrome.startWin[1] = win.Y;
  }
  if (chrome.drag) {
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      chrome.drag = false;
    } else if (be && ImGui::IsMousePosValid()) {
      const ImVec2 m = screenMouse();
      const float dx = std::clamp(m.x - chrome.startMouse.x, -kMaxDelta, kMaxDelta);
      const float dy = std::clamp(m.y - chrome.startMouse.y, -kMaxDelta, kMaxDelta);
      be->SetPos(static_cast<int>(std::trunc(static_cast<float>(chrome.startWin[0]) + dx)),
                 static_cast<int>(std::trunc(static_cast<float>(chrome.startWin[1]) + dy)));
    }
  }

  const float top = y + (h - bh) / 2;
  for (int i = 0; i < 3; ++i) {
    ImGui::SetCursorScreenPos(ImVec2(x + w - 3 * bw - 3 * g + static_cast<float>(i) * (bw + g / 2), top));
    if (i == 0) {
      if (ui::ButtonSized("_", "caption-min", ImVec2(bw, bh), true) && be) be->Iconify();
    } else if (i == 1) {
      if (ui::ButtonSized(chrome.maxed ? "❐" : "□", "caption-max", ImVec2(bw, bh), true)) toggleMaximise();
    } else {
      if (ui::ButtonSized("×", "caption-close", ImVec2(bw, bh), true) && be) be->RequestClose();
    }
  }
  ImGui::End();
}

void App::handleResizeEdges(float x, float y, float w, float h) {
  if (!chrome.on || chrome.maxed || chrome.drag || !be) return;
  if (chrome.resize != 0) {
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      chrome.resize = 0;
      return;
    }
    if (!ImGui::IsMousePosValid()) return;
    const ImVec2 m = screenMouse();
    const Placement start{chrome.startWin[0], chrome.startWin[1], chrome.startSize[0], chrome.startSize[1]};
    const Placement p =
        resizedPlacement(chrome.resize, start, ImVec2(m.x - chrome.startMouse.x, m.y - chrome.startMouse.y));
    be->SetPos(p.X, p.Y);
    be->SetSize(p.W, p.H);
    return;
  }
  const int edges = edgesAt(ImGui::GetIO().MousePos, x, y, w, h);
  if (edges == 0) return;
  ImGui::SetMouseCursor(edgeCursor(edges));
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const ui::WindowRect win = be->Window();
    chrome.resize = edges;
    chrome.startMouse = screenMouse();
    chrome.startWin[0] = win.X;
    chrome.startWin[1] = win.Y;
    chrome.startSize[0] = win.W;
    chrome.startSize[1] = win.H;
  }
}

}  // namespace quev::app
