// The custom window caption's state: moving the window by its title bar, maximising to the
// work area and resizing by the outer edges.
#pragma once

#include <cstdint>

#include "imgui.h"

namespace quev::app {

// Edge bits of a resize.
inline constexpr int kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8;

// The window never gets smaller than this by the resize edges (the window layer's own limit agrees).
inline constexpr int kMinWindowW = 960, kMinWindowH = 600;

// Width of the resize band inside the window's border, in pixels.
inline constexpr float kResizeBand = 5;

struct chromeState {
  bool on = false;       // the custom caption is in use
  bool drag = false;     // the window is being moved by the caption
  int resize = 0;        // edges being dragged (kEdge* bits); 0 = none
  int32_t startWin[2] = {0, 0};
  int32_t startSize[2] = {0, 0};
  ImVec2 startMouse{0, 0};  // screen pixels
  bool maxed = false;
  int32_t restore[4] = {0, 0, 0, 0};  // x, y, width, height to return to
};

// The edges of the window area (x, y, w, h) under the mouse at m: kEdge* bits.
int edgesAt(ImVec2 m, float x, float y, float w, float h);

// The cursor for the edges: diagonals for corners, east-west for a side, north-south otherwise.
ImGuiMouseCursor edgeCursor(int edges);

// The placement (x, y, w, h) after a resize of the edges by the mouse delta (each component
// rounded half away from zero) from the start placement, never smaller than the minimum and
// keeping the opposite edge in place.
struct Placement {
  int X = 0, Y = 0, W = 0, H = 0;
};
Placement resizedPlacement(int edges, Placement start, ImVec2 delta);

}  // namespace quev::app
