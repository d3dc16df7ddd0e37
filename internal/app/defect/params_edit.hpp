// Edits of the detection parameters window: the Low/High coupling, the settings every channel
// shares, the order of the material sections and the short label of a defect's rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "golden/user_mask.hpp"
#include "inspect/params.hpp"

namespace quev::app::defect {

class DefectPanel;

// A new Low above High lifts High with it; a new High below Low takes Low down.
void setLow(inspect::MaterialParams& m, double v);
void setHigh(inspect::MaterialParams& m, double v);

// Written into all three channels; the margin, the radius and the local background switch also
// force learning in every channel, the tile settings do not.
void setEdgeMargin(DefectPanel& p, int64_t v);
void setBackgroundRadius(DefectPanel& p, int64_t v);
void setLocalBackground(DefectPanel& p, int material, bool v);
void setTileSize(DefectPanel& p, int64_t v);
void setTileSmooth(DefectPanel& p, bool v);

// One material of the channel shown; the window shows the interval rule's switch as "on".
void setEnabled(inspect::MaterialParams& m, bool v);
void setIntervalOn(inspect::MaterialParams& m, bool on);
void setSize(inspect::MaterialParams& m, int64_t v);
void setMinArea(inspect::MaterialParams& m, int64_t v);

// The tile size the slider shows: the engine's default for 0.
int64_t shownTileSize(const inspect::Params& p);

// Material numbers of the sections: metal, sr, open, base, with sr first under the SR focus.
std::array<int, 4> materialOrder(quev::golden::Target focus);

// "-" without bits, else the short names of the fired rules joined with "+".
std::string ruleLabel(uint8_t bits);

}  // namespace quev::app::defect
