// The exclusion regions of the inspection page: the drawing tool, its pointer handling, the
// regions' overlay and the labels and bounds they use.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "golden/user_mask.hpp"
#include "imgui.h"
#include "ui/frame_tool.hpp"
#include "ui/viewer.hpp"

namespace quev::app::golden {
class goldenBoard;
}

namespace quev::app::defect {

class DefectPanel;

inline constexpr ImU32 kUserMaskMetalColor = 0xffff00ff;  // magenta
inline constexpr ImU32 kUserMaskSRColor = 0xff00c800;     // green 200
// Regions narrower than this on screen carry no label.
inline constexpr double kUserMaskLabelMinPx = 24;
// Rows of the section's region list.
inline constexpr int kUserMaskListRows = 16;

// The application's golden board in inspection mode; none otherwise.
golden::goldenBoard* userBoard(const DefectPanel& p);

// "Metal" or "SR" in every language.
const char* userMaskTargetName(quev::golden::Target t);
ImU32 userMaskTargetColor(quev::golden::Target t);
std::string userMaskShapeName(quev::golden::ShapeKind k);
// "#%d  %s  %s": the 1-based index, the target name and the shape name.
std::string userMaskRegionLabel(int64_t index, const quev::golden::Region& r);

struct userMaskBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const userMaskBox&) const = default;
};
// The corners' box of a rectangle or ellipse; a polygon's bounding box (zero without points).
userMaskBox userMaskBounds(const quev::golden::Shape& s);

// One closed polyline; vertices closer than a screen pixel to the last one drawn are left out,
// which keeps a zoomed-out polygon of thousands of points cheap.
void userMaskPolygonOutline(ui::Overlay& o, std::span<const quev::golden::Pt> points, ImU32 col, float width);
// "%s %d" just above the top-left corner, when the box is wide enough on screen.
void userMaskLabel(ui::Overlay& o, ImU32 col, quev::golden::Target t, int64_t index, const userMaskBox& b);

// Feeds the tool while it is on; a finished shape becomes a region of the focus target.
bool userMaskPointer(DefectPanel& p, const ui::PointerEvent& e);
// The board's regions in list order, then the tool's preview.
void userMaskOverlay(DefectPanel& p, ui::Overlay& o);
// The section of the left column (inspection mode with a board only).
void drawUserMaskSection(DefectPanel& p);

}  // namespace quev::app::defect
