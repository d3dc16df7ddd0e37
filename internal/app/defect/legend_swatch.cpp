// One entry of a view legend.
#include "app/defect/legend_swatch.hpp"

namespace quev::app::defect {

void legendSwatch(ImDrawList* dl, ImU32 colour, std::string_view label, ImU32 labelColour, float x, float y) {
  if (!dl) return;
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 10, y + 10), colour);
  dl->AddText(ImVec2(x + 16, y - 2), labelColour, label.data(), label.data() + label.size());
}

}  // namespace quev::app::defect
