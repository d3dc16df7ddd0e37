// The alignment-box editor: pointer gestures over the viewer as edits of a box list, and the
// boxes, the selection and the gesture in progress drawn over the picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/gray.hpp"
#include "core/roi.hpp"
#include "ui/viewer.hpp"

namespace quev::app::align {

// Image pixels.
inline constexpr double kRoiHitSlop = 6;   // around each box
inline constexpr double kRoiMinSide = 16;  // of a new box after clipping
inline constexpr double kRoiMinMove = 1;   // of the top-left corner, in x or in y

enum roiMode : int { roiIdle = 0, roiDrawing = 1, roiMoving = 2 };

// What the editor draws on; the viewer's overlay in the program, a recorder in tests.
class roiCanvas {
 public:
  virtual ~roiCanvas() = default;
  virtual void Rect(double x, double y, double w, double h, uint32_t col, float thickness) = 0;
  virtual void DashedRect(double x, double y, double w, double h, uint32_t col, float thickness) = 0;
  virtual void Text(double x, double y, float dx, float dy, uint32_t col, std::string_view text) = 0;
  virtual void DragBox(double x0, double y0, double x1, double y1, uint32_t col) = 0;
};

// The viewer's overlay as a canvas.
class overlayCanvas : public roiCanvas {
 public:
  explicit overlayCanvas(const ui::Overlay& o) : o_(o) {}
  void Rect(double x, double y, double w, double h, uint32_t col, float thickness) override;
  void DashedRect(double x, double y, double w, double h, uint32_t col, float thickness) override;
  void Text(double x, double y, float dx, float dy, uint32_t col, std::string_view text) override;
  void DragBox(double x0, double y0, double x1, double y1, uint32_t col) override;

 private:
  const ui::Overlay& o_;
};

struct roiPointerResult {
  std::vector<core::AlignRoi> rois;  // the list passed in, or a fresh one with the edit
  bool changed = false;
  bool consumed = false;
};

// Holds only the selection and the gesture; the list always comes from the caller, and every
// change comes back as a fresh list, so a list held elsewhere is never altered.
struct roiEditor {
  int sel = -1;
  roiMode mode = roiIdle;
  int idx = -1;
  core::Point start, cur, grab;
  core::Rect moving;

  // Press, drag and release in image pixels over a w x h picture; the Ctrl flag is ignored.
  roiPointerResult Pointer(const ui::PointerEvent& ev, const std::vector<core::AlignRoi>& rois, int64_t w, int64_t h);
  void Overlay(roiCanvas& c, const std::vector<core::AlignRoi>& rois);
  void Overlay(const ui::Overlay& o, const std::vector<core::AlignRoi>& rois);
  // Ends any gesture without an edit and drops the selection.
  void Reset();
  // The list without the selected box (true), or the same list (false) when nothing valid is
  // selected; either way nothing is selected afterwards.
  std::pair<std::vector<core::AlignRoi>, bool> DeleteSelected(const std::vector<core::AlignRoi>& rois);
  bool HasSelection(const std::vector<core::AlignRoi>& rois) const;
};

roiEditor newRoiEditor();

// "R<n>" with the smallest n >= 1 that no box is named exactly.
std::string firstName(const std::vector<core::AlignRoi>& rois);
// The topmost (last) box whose rectangle grown by the hit slop holds (x, y), edges included; -1.
int hitSlopRoi(const std::vector<core::AlignRoi>& rois, double x, double y);
// r moved to (nx, ny) and kept inside a w x h picture; a box larger than the picture is cut to it.
core::Rect clampMovedRoi(const core::Rect& r, double nx, double ny, int64_t w, int64_t h);

}  // namespace quev::app::align
