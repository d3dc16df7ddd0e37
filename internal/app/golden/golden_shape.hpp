// A finished frame of the frame tool as a golden shape, for the golden page's edits and the
// defect page's exclusion regions.
#pragma once

#include "golden/shape.hpp"
#include "ui/frame_tool.hpp"

namespace quev::app::golden {

// A polygon with a copy of the frame's points; a rectangle or an ellipse with the frame's two
// corners as they were dragged.
quev::golden::Shape goldenShapeFromFrame(const ui::FrameResult& f);

}  // namespace quev::app::golden
