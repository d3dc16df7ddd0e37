// Where the fixed parts of the window go: computed anew from the main viewport every frame.
#pragma once

#include <algorithm>
#include <vector>

namespace quev::app {

struct frameLayout {
  float X0 = 0, Y0 = 0, W = 0, H = 0;
  float fh = 0;       // the GUI's frame height
  float cap = 0;      // caption height, 0 without the custom caption
  float Lw = 0, Rw = 0;
  float Lc = 0, Rc = 0;  // the columns' content widths: wider than the column, it scrolls sideways
  int toolRows = 1;
  float toolH = 0;    // tool bar height
  float T = 0;        // top of the tool bar
  float tabsTop = 0, B1 = 0;
  float S = 0;        // top of the status bar
  float st = 0;       // sub-tab strip height, 0 without one
  float C0 = 0, C1 = 0;
  float VL = 0, VR = 0;

  float viewerW() const { return std::max(0.0f, VR - VL); }
  // Below one pixel the viewer is not drawn at all.
  bool viewerShown() const { return viewerW() >= 1; }
};

// Share of the width the viewer keeps when the columns shrink, and their narrowest content (u).
inline constexpr float kViewerShare = 0.4f;
inline constexpr float kMinColumn = 200;

// In units of the current UI font (ui::sc); cap is the caption height in pixels. Where the
// columns and a viewer of kViewerShare do not fit, both columns shrink in proportion; their
// content stays at least kMinColumn wide. toolRows rows of tool bar.
frameLayout computeLayout(float x0, float y0, float w, float h, float fh, float cap, bool focus, bool subTabs,
                          int toolRows = 1);

// The row (from 0) of each tool-bar group of the given widths, filled left to right into rows of
// width avail with gap between groups; a group wider than a row gets a row of its own.
std::vector<int> flowRows(const std::vector<float>& widths, float avail, float gap);

}  // namespace quev::app
