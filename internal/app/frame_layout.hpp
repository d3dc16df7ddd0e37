// Where the fixed parts of the window go: computed anew from the main viewport every frame.
#pragma once

#include <algorithm>

namespace quev::app {

struct frameLayout {
  float X0 = 0, Y0 = 0, W = 0, H = 0;
  float fh = 0;       // the GUI's frame height
  float cap = 0;      // caption height, 0 without the custom caption
  float Lw = 0, Rw = 0;
  float T = 0;        // top of the tool bar
  float tabsTop = 0, B1 = 0;
  float S = 0;        // top of the status bar
  float st = 0;       // sub-tab strip height, 0 without one
  float C0 = 0, C1 = 0;
  float VL = 0, VR = 0;

  // The columns keep their widths in a narrow window, so the viewer can be left with none.
  float viewerW() const { return std::max(0.0f, VR - VL); }
  // Below one pixel the viewer is not drawn at all.
  bool viewerShown() const { return viewerW() >= 1; }
};

// In units of the current UI font (ui::sc); cap is the caption height in pixels.
frameLayout computeLayout(float x0, float y0, float w, float h, float fh, float cap, bool focus, bool subTabs);

}  // namespace quev::app
