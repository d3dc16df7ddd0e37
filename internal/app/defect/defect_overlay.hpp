// The defect page's marks over the viewer: detected defect boxes and stroke outlines.
#pragma once

#include <vector>

#include "app/defect/stroke_entry.hpp"
#include "inspect/report.hpp"
#include "ui/viewer.hpp"

namespace quev::app::defect {

// A frame draws at most this many defect boxes and labels, however large the report.
inline constexpr int kMaxOverlayBoxes = 3000;
inline constexpr int kMaxOverlayLabels = 200;
// Boxes at least this wide on screen get a label.
inline constexpr double kLabelMinWidth = 24;

struct boxMarks {
  int boxes = 0, labels = 0;
};

// The report's boxes in report order; with a focus only the defects it lets through.
boxMarks drawDefectBoxes(ui::Overlay& o, const inspect::Report& rep, const defectFocus* focus);
// The selection outline around one defect's box, kept visible when the box is tiny on screen.
void drawDefectMark(ui::Overlay& o, const inspect::Defect& d);
// Every entry 1 px thick: grey when disabled, else cyan or the defect's own hue.
void drawStrokeOutlines(ui::Overlay& o, const std::vector<strokeEntry>& strokes);

// The stroke's outline as the renderer shapes it; spots at least minSpotPx screen pixels in
// radius. Nothing for bounds that are not finite or lie off the canvas.
void drawStrokeShape(ui::Overlay& o, const core::DefectStroke& s, ImU32 col, float thickness, double minSpotPx);

// The overlay's zoom; 1 without a viewer or for a zoom that is not positive.
double overlayZoom(const ui::Overlay& o);
// Whether a stroke's bounds are finite numbers and reach the canvas; others are not drawn.
bool outlineShown(const ui::Overlay& o, double x0, double y0, double x1, double y1);

}  // namespace quev::app::defect
