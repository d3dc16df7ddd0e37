// One synthetic stroke of the defect page and the page's small records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/gray.hpp"
#include "core/strokes.hpp"
#include "golden/user_mask.hpp"
#include "inspect/report.hpp"
#include "ui/frame_tool.hpp"
#include "ui/palette.hpp"

namespace quev::app::defect {

// Exactly one of gv and scene is set. The stroke objects are the page's; a render takes copies,
// and the selection refers to defect strokes by identity.
struct strokeEntry {
  std::shared_ptr<core::DefectStroke> gv;
  std::shared_ptr<core::SceneStroke> scene;
  bool enabled = true;
  bool isAuto = false;  // an automatic tiny defect, removed and re-added as a group
};

// A translated message line: the key (empty: nothing), the value of its {msg}, and whether it
// is a warning.
struct statusMsg {
  std::string key;
  std::string text;
  bool err = false;
  void clear() { *this = statusMsg{}; }
  // Nothing for an empty key, else the line wrapped, dim or as a warning.
  void draw() const;
  bool operator==(const statusMsg&) const = default;
};

// An image loaded by hand, with its path and the folder the next dialog starts in (kept when
// the image is dropped).
struct userImage {
  std::shared_ptr<const core::GrayImage> img;
  std::string path;
  std::string dir;
};

// The palette selection of defect strokes.
struct selectionState {
  ui::PaletteTool tool = ui::PaletteNone;
  std::optional<ui::FrameTool> frame;  // made on the first palette choice and kept
  std::set<std::shared_ptr<core::DefectStroke>> set;
};

// The exclusion-region drawing tool.
struct userMaskUI {
  bool active = false;
  ui::FrameTool frame{ui::FrameRect};
};

enum focusPolarity : int { focusAll = 0, focusBright = 1, focusDark = 2 };

struct defectFocus {
  quev::golden::Target target = quev::golden::Target::Metal;
  focusPolarity polarity = focusAll;
  bool operator==(const defectFocus&) const = default;
};

// Identity of the focus tint in a shown view.
struct tintKey {
  bool on = false;
  quev::golden::Target target = quev::golden::Target::Metal;
  uint64_t rev = 0;
  bool operator==(const tintKey&) const = default;
};

// The defects of one report that match one focus.
struct focusCache {
  std::shared_ptr<const inspect::Report> rep;
  defectFocus f;
  std::vector<int> idx;
  bool ok = false;
};

}  // namespace quev::app::defect
