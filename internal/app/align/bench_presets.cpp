// The bench's warp preset buttons: each sets the geometry of the simulated misalignment.
#include <string>

#include "app/align/align_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/text.hpp"
#include "ui/buttons.hpp"

namespace quev::app::align {

bool AlignPanel::drawPresetButtons() {
  bool edit = false;
  bool first = true;
  for (const defect::warpPreset& p : defect::warpPresets()) {
    const std::string id(p.id);
    const std::string caption = T("warp.preset." + id);
    if (!first) ui::WrapSameLine(caption);
    first = false;
    if (ui::Button(caption, "align-preset-" + id)) {
      defect::copyGeometry(params, p.params);
      edit = true;
    }
  }
  return edit;
}

}  // namespace quev::app::align
