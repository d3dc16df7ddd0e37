// Box drawing, moving, selection and deletion, and the boxes drawn over the picture.
#include "app/align/roi_editor.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "app/colors.hpp"

namespace quev::app::align {
namespace {

constexpr float kBoxLine = 2;
constexpr float kSelectedLine = 3;
constexpr float kMovingLine = 1.5f;
constexpr float kNameOffset = 2;  // screen pixels right and down of the corner

bool indexOf(int i, const std::vector<core::AlignRoi>& rois) { return i >= 0 && static_cast<size_t>(i) < rois.size(); }

bool finite(const ui::PointerEvent& ev) { return std::isfinite(ev.X) && std::isfinite(ev.Y); }

// Clipping may leave a negative side for a box wholly outside the picture; the minimum side
// check then drops it.
std::optional<core::AlignRoi> newBox(core::Point a, core::Point b, int64_t w, int64_t h,
                                     const std::vector<core::AlignRoi>& rois) {
  double x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
  double bw = std::abs(b.X - a.X), bh = std::abs(b.Y - a.Y);
  if (bw < kRoiMinSide || bh < kRoiMinSide) return std::nullopt;
  if (x0 < 0) bw += x0, x0 = 0;
  if (y0 < 0) bh += y0, y0 = 0;
  if (x0 + bw > double(w)) bw = double(w) - x0;
  if (y0 + bh > double(h)) bh = double(h) - y0;
  if (bw < kRoiMinSide || bh < kRoiMinSide) return std::nullopt;
  return core::AlignRoi{firstName(rois), x0, y0, bw, bh};
}

}  // namespace

void overlayCanvas::Rect(double x, double y, double w, double h, uint32_t col, float t) { o_.Rect(x, y, w, h, col, t); }
void overlayCanvas::DashedRect(double x, double y, double w, double h, uint32_t col, float t) {
  o_.DashedRect(x, y, w, h, col, t);
}
void overlayCanvas::Text(double x, double y, float dx, float dy, uint32_t col, std::string_view text) {
  o_.Text(x, y, dx, dy, col, text);
}
void overlayCanvas::DragBox(double x0, double y0, double x1, double y1, uint32_t col) { o_.DragBox(x0, y0, x1, y1, col); }

roiEditor newRoiEditor() { return roiEditor{}; }

std::string firstName(const std::vector<core::AlignRoi>& rois) {
  std::set<std::string_view> names;
  for (const auto& r : rois) names.insert(r.Name);
  // At most rois.size() numbers are taken, so the search ends.
  for (size_t n = 1;; ++n) {
    // Appended, not joined with a literal in front: GCC 12 takes that for an overlapping copy (-Wrestrict).
    std::string name = std::string("R").append(std::to_string(n));
    if (!names.contains(name)) return name;
  }
}

int hitSlopRoi(const std::vector<core::AlignRoi>& rois, double x, double y) {
  for (size_t i = rois.size(); i-- > 0;) {
    const auto& r = rois[i];
    if (x >= r.X - kRoiHitSlop && x <= r.X + r.W + kRoiHitSlop && y >= r.Y - kRoiHitSlop &&
        y <= r.Y + r.H + kRoiHitSlop)
      return static_cast<int>(i);
  }
  return -1;
}

core::Rect clampMovedRoi(const core::Rect& r, double nx, double ny, int64_t w, int64_t h) {
  const double W = double(w), H = double(h);
  const double bw = std::min(r.W, W), bh = std::min(r.H, H);
  double x = std::max(nx, 0.0), y = std::max(ny, 0.0);
  if (x + bw > W) x = W - bw;
  if (y + bh > H) y = H - bh;
  return core::Rect{x, y, bw, bh};
}

void roiEditor::Reset() {
  sel = -1;
  mode = roiIdle;
  idx = -1;
  moving = core::Rect{};
}

bool roiEditor::HasSelection(const std::vector<core::AlignRoi>& rois) const { return indexOf(sel, rois); }

std::pair<std::vector<core::AlignRoi>, bool> roiEditor::DeleteSelected(const std::vector<core::AlignRoi>& rois) {
  if (!indexOf(sel, rois)) {
    sel = -1;
    return {rois, false};
  }
  std::vector<core::AlignRoi> out = rois;
  out.erase(out.begin() + sel);
  sel = -1;
  return {std::move(out), true};
}

roiPointerResult roiEditor::Pointer(const ui::PointerEvent& ev, const std::vector<core::AlignRoi>& rois, int64_t w,
                                    int64_t h) {
  if (sel >= 0 && !indexOf(sel, rois)) sel = -1;
  roiPointerResult res{rois, false, false};
  switch (ev.Kind) {
    case ui::PointerPress: {
      const bool inside = ev.X >= 0 && ev.X < double(w) && ev.Y >= 0 && ev.Y < double(h);  // false for NaN
      if (!inside) {
        mode = roiIdle;
        return res;
      }
      const core::Point p{ev.X, ev.Y};
      start = cur = p;
      if (int i = hitSlopRoi(rois, ev.X, ev.Y); i >= 0) {
        const auto& r = rois[static_cast<size_t>(i)];
        sel = idx = i;
        mode = roiMoving;
        moving = r.Box();
        grab = core::Point{ev.X - r.X, ev.Y - r.Y};
      } else {
        sel = -1;
        mode = roiDrawing;
      }
      res.consumed = true;
      return res;
    }
    case ui::PointerDrag: {
      if (mode == roiIdle) return res;
      res.consumed = true;
      if (!finite(ev)) return res;  // keeps the last good position
      cur = core::Point{ev.X, ev.Y};
      if (mode == roiMoving && indexOf(idx, rois))
        moving = clampMovedRoi(rois[static_cast<size_t>(idx)].Box(), ev.X - grab.X, ev.Y - grab.Y, w, h);
      return res;
    }
    case ui::PointerRelease: {
      if (mode == roiIdle) return res;
      const roiMode was = mode;
      mode = roiIdle;
      res.consumed = true;
      if (!finite(ev)) {  // no place to put anything: the gesture ends without an edit
        if (was == roiDrawing) sel = -1;
        return res;
      }
      cur = core::Point{ev.X, ev.Y};
      if (was == roiDrawing) {
        auto box = newBox(start, cur, w, h, rois);
        if (!box) {
          sel = -1;
          return res;
        }
        res.rois.push_back(std::move(*box));
        sel = static_cast<int>(res.rois.size()) - 1;
        res.changed = true;
      } else if (was == roiMoving && indexOf(idx, rois)) {
        const auto& old = rois[static_cast<size_t>(idx)];
        const core::Rect r = clampMovedRoi(old.Box(), ev.X - grab.X, ev.Y - grab.Y, w, h);
        if (std::abs(r.X - old.X) >= kRoiMinMove || std::abs(r.Y - old.Y) >= kRoiMinMove) {
          res.rois[static_cast<size_t>(idx)] = core::AlignRoi{old.Name, r.X, r.Y, r.W, r.H};
          res.changed = true;
        }
      }
      return res;
    }
    default: return res;  // a right click belongs to the viewer
  }
}

void roiEditor::Overlay(roiCanvas& c, const std::vector<core::AlignRoi>& rois) {
  if (sel >= 0 && !indexOf(sel, rois)) sel = -1;
  for (size_t i = 0; i < rois.size(); ++i) {
    const auto& r = rois[i];
    const bool selected = static_cast<int>(i) == sel;
    const uint32_t col = selected ? colYellow : colCyan;
    c.Rect(r.X, r.Y, r.W, r.H, col, selected ? kSelectedLine : kBoxLine);
    c.Text(r.X, r.Y, kNameOffset, kNameOffset, col, r.Name);
  }
  if (mode == roiDrawing) c.DragBox(start.X, start.Y, cur.X, cur.Y, colWhite);
  if (mode == roiMoving && indexOf(idx, rois)) {
    c.DashedRect(moving.X, moving.Y, moving.W, moving.H, colYellow, kMovingLine);
    c.Text(moving.X, moving.Y, kNameOffset, kNameOffset, colYellow, rois[static_cast<size_t>(idx)].Name);
  }
}

void roiEditor::Overlay(const ui::Overlay& o, const std::vector<core::AlignRoi>& rois) {
  overlayCanvas c(o);
  Overlay(c, rois);
}

}  // namespace quev::app::align
