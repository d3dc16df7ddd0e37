// The bench over the viewer: its overlay, the pointer tools that draw and move boxes and draw
// occlusions, the hover text and the tool palette.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/align/align_panel.hpp"
#include "app/align/roi_editor.hpp"
#include "app/app.hpp"
#include "app/colors.hpp"
#include "app/text.hpp"
#include "core/match.hpp"

namespace quev::app::align {
namespace {

constexpr float kSelectedWidth = 3, kBoxWidth = 1.5f;

bool inside(const core::GrayImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.Width && y < img.Height; }

int grey(const core::GrayImage& img, int x, int y) {
  const auto i = static_cast<size_t>(int64_t(y) * img.Width + x);
  return i < img.Data.size() ? img.Data[i] : 0;
}

}  // namespace

int AlignPanel::hitTest(double x, double y) const {
  const double fx = x * scale, fy = y * scale;
  for (int i = static_cast<int>(rois.size()) - 1; i >= 0; --i) {
    const core::AlignRoi& r = rois[static_cast<size_t>(i)];
    if (fx >= r.X && fx <= r.X + r.W && fy >= r.Y && fy <= r.Y + r.H) return i;
  }
  return -1;
}

double AlignPanel::costSeconds() const { return core::MatchCost(scaledRois(), config) / kNccOpsPerSecond; }

bool AlignPanel::deleteSelected() {
  if (selected < 0 || static_cast<size_t>(selected) >= rois.size()) return false;
  rois.erase(rois.begin() + selected);
  selected = -1;
  return true;
}

void AlignPanel::Overlay(ui::Overlay& o) {
  const double s = scale;
  const bool alignedView = isAlignedKind(viewKind);
  if (viewKind == "template") {
    for (size_t i = 0; i < rois.size(); ++i) {
      const core::AlignRoi& r = rois[i];
      const float lw = static_cast<int>(i) == selected ? kSelectedWidth : kBoxWidth;
      o.Rect(r.X / s, r.Y / s, r.W / s, r.H / s, colYellow, lw);
      o.Text(r.X / s, r.Y / s, 2, 12, colYellow, r.Name);
    }
  } else if (alignedView) {
    drawAlignedOverlay(o);
  } else {
    drawAlignOverlay(o);
  }
  const auto fit = alignFit();
  const core::Similarity inv = fit ? core::InvertSimilarity(*fit) : core::Similarity{};
  for (const auto& oc : occs) {
    const double x = oc.X / s, y = oc.Y / s, w = oc.W / s, h = oc.H / s;
    if (!alignedView) {
      o.FillRect(x, y, w, h, colRedFill);
      o.Rect(x, y, w, h, colRed, kBoxWidth);
    } else if (fit) {
      const core::Point c[4] = {core::ApplySimilarity(inv, x, y), core::ApplySimilarity(inv, x + w, y),
                                core::ApplySimilarity(inv, x + w, y + h), core::ApplySimilarity(inv, x, y + h)};
      for (int k = 0; k < 4; ++k) o.Line(c[k].X, c[k].Y, c[(k + 1) % 4].X, c[(k + 1) % 4].Y, colRed, kBoxWidth);
    }
  }
  // Only a drawing gesture has a band; a box being moved shows itself.
  if (dragging && (tool == kToolRoi || tool == kToolOcclusion))
    o.DragBox(dragStart.X, dragStart.Y, dragCur.X, dragCur.Y, colCyan);
}

bool AlignPanel::Pointer(const ui::PointerEvent& e) {
  if (e.Kind == ui::PointerRightClick || tool == kToolNone) return false;
  const core::Point pt{e.X, e.Y};
  if (tool == kToolSelect) {
    switch (e.Kind) {
      case ui::PointerPress: {
        const int hit = hitTest(e.X, e.Y);
        selected = hit;
        if (hit < 0) return false;
        moveIdx = hit;
        moveOrig = pt;
        dragging = true;
        return true;
      }
      case ui::PointerDrag:
        if (!dragging || moveIdx < 0 || static_cast<size_t>(moveIdx) >= rois.size()) return false;
        rois[static_cast<size_t>(moveIdx)].X += (pt.X - moveOrig.X) * scale;
        rois[static_cast<size_t>(moveIdx)].Y += (pt.Y - moveOrig.Y) * scale;
        moveOrig = pt;
        return true;
      default:
        if (!dragging) return false;
        dragging = false;
        moveIdx = -1;
        dirty = true;
        if (autoRun) requestRun(false);
        return true;
    }
  }
  switch (e.Kind) {
    case ui::PointerPress:
      dragging = true;
      dragStart = dragCur = pt;
      return true;
    case ui::PointerDrag:
      if (dragging) dragCur = pt;
      return true;
    default: {
      if (!dragging) return false;
      dragging = false;
      const double x0 = std::min(dragStart.X, dragCur.X), y0 = std::min(dragStart.Y, dragCur.Y);
      const double w = std::abs(dragCur.X - dragStart.X), h = std::abs(dragCur.Y - dragStart.Y);
      if (w >= kMinDrawnSide && h >= kMinDrawnSide) {
        const double s = scale;
        if (tool == kToolRoi) {
          rois.push_back({firstName(rois), x0 * s, y0 * s, w * s, h * s});
        } else {
          occs.push_back({x0 * s, y0 * s, w * s, h * s, occValue});
        }
        dirty = true;
        if (autoRun) requestRun(false);
      }
      tool = kToolNone;
      return true;
    }
  }
}

std::string AlignPanel::Hover(int x, int y) {
  if (isAlignedKind(viewKind)) return hoverAligned(x, y);
  const bool onInput = viewKind == "diff" || viewKind == "input" || viewKind == "overlay";
  const core::GrayImage* img = onInput ? input.get() : tpl.get();
  if (!img || !inside(*img, x, y)) return {};
  if (viewKind == "overlay" && tpl && inside(*tpl, x, y))
    return "T " + std::to_string(grey(*tpl, x, y)) + "  I " + std::to_string(grey(*img, x, y));
  if (viewKind == "diff" && tpl && inside(*tpl, x, y))
    return "GV " + std::to_string(std::abs(grey(*img, x, y) - grey(*tpl, x, y)));
  return "GV " + std::to_string(grey(*img, x, y));
}

bool AlignPanel::PaletteSupports(ui::PaletteTool t) { return t == ui::PalettePick || t == ui::PaletteRect; }

ui::PaletteTool AlignPanel::PaletteTool() {
  if (tool == kToolSelect) return ui::PalettePick;
  if (tool == kToolRoi || tool == kToolOcclusion) return ui::PaletteRect;
  return ui::PaletteNone;
}

void AlignPanel::SetPaletteTool(ui::PaletteTool t) {
  switch (t) {
    case ui::PaletteNone:
      tool = kToolNone;
      break;
    case ui::PalettePick:
      tool = kToolSelect;
      a.SetHint(T("align.roi.selectHint"));
      break;
    case ui::PaletteRect:
      if (tool == kToolRoi || tool == kToolOcclusion) break;
      tool = kToolRoi;
      a.SetHint(T("align.roi.newHint"));
      break;
    default:
      break;
  }
}

}  // namespace quev::app::align
