// Where the fixed parts of the window go, and how the tool bar's groups flow into rows.
#include "app/frame_layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/app.hpp"
#include "imgui.h"
#include "ui/units.hpp"

namespace quev::app {

std::vector<int> flowRows(const std::vector<float>& widths, float avail, float gap) {
  std::vector<int> rows;
  int row = 0;
  float x = 0;
  for (float w : widths) {
    if (x > 0 && x + gap + w > avail) {
      ++row;
      x = 0;
    }
    x += (x > 0 ? gap : 0) + w;
    rows.push_back(row);
  }
  return rows;
}

frameLayout computeLayout(float x0, float y0, float w, float h, float fh, float cap, bool focus, bool subTabs,
                          int toolRows) {
  frameLayout l;
  l.X0 = x0;
  l.Y0 = y0;
  l.W = w;
  l.H = h;
  l.fh = fh;
  l.cap = cap;
  l.Lw = focus ? 0 : ui::sc(340);
  l.Rw = focus ? 0 : ui::sc(380);
  // Margins: 8 at each side and 4 on each side of the viewer.
  const float room = w - 24 - kViewerShare * w;
  if (!focus && l.Lw + l.Rw > room) {
    const float k = std::max(0.0f, room) / (l.Lw + l.Rw);
    l.Lw = std::max(1.0f, std::floor(l.Lw * k));
    l.Rw = std::max(1.0f, std::floor(l.Rw * k));
  }
  l.Lc = focus ? 0 : std::max(l.Lw, ui::sc(kMinColumn));
  l.Rc = focus ? 0 : std::max(l.Rw, ui::sc(kMinColumn));
  l.toolRows = std::max(1, toolRows);
  l.toolH = ui::sc(34) * float(l.toolRows);
  l.T = y0 + cap + fh;
  l.tabsTop = l.T + l.toolH + 4;
  l.B1 = l.tabsTop + fh + 6;
  l.S = y0 + h - ui::sc(24);
  l.st = subTabs ? ui::sc(10) + fh : 0;
  l.C0 = l.B1 + 4 + l.st;
  l.C1 = l.S - 6;
  l.VL = l.Lw > 0 ? x0 + 8 + l.Lw + 4 : x0 + 8;
  l.VR = l.Rw > 0 ? x0 + w - 8 - l.Rw - 4 : x0 + w - 8;
  return l;
}

}  // namespace quev::app
