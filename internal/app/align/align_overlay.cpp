// The bench's marks over its views: design, true and fitted box positions before aligning, the
// remaining offsets after it, and the hover text of the aligned views.
#include <cmath>

#include "app/align/align_panel.hpp"
#include "app/colors.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"

namespace quev::app::align {
namespace {

constexpr float kSelectedWidth = 3, kBoxWidth = 1.5f;
constexpr float kMarkWidth = 2;
constexpr double kTruthDotPx = 2, kMatchDotPx = 3;  // screen pixels

std::string deltaLabel(const std::string& name, const std::string& px) { return name + "  Δ" + px + " px"; }

// A box at working scale, its centre and its line width.
struct scaledBox {
  double x, y, w, h, cx, cy;
  float lw;
};

// The box's design position, dashed grey with its name: the first mark of both overlays. The
// name's screen rectangle goes to nameAt, so a result label can keep clear of it.
scaledBox designBox(const ui::Overlay& o, const core::AlignRoi& b, double s, bool selected, ImRect* nameAt = nullptr) {
  const scaledBox r{b.X / s,
                    b.Y / s,
                    b.W / s,
                    b.H / s,
                    (b.X + b.W / 2) / s,
                    (b.Y + b.H / 2) / s,
                    selected ? kSelectedWidth : kBoxWidth};
  o.DashedRect(r.x, r.y, r.w, r.h, colGrey, r.lw);
  const ImRect at = o.Label(r.x, r.y, 2, -14, colGrey, b.Name);
  if (nameAt) *nameAt = at;
  return r;
}

}  // namespace

std::optional<core::Similarity> AlignPanel::alignFit() const {
  if (!report || !report->Fit || !fitInput || fitInput != input) return std::nullopt;
  return report->Fit;
}

imageRef AlignPanel::alignReference() const { return reference ? reference : tpl; }

alignedRef AlignPanel::alignedNow() const {
  const auto fit = alignFit();
  if (!fit || !aligned || aligned->input != input || !(aligned->fit == *fit) || aligned->reference != alignReference())
    return nullptr;
  return aligned;
}

void AlignPanel::drawAlignOverlay(const ui::Overlay& o) {
  if (!tpl) return;
  const core::WarpParams p = scaledParams();
  const core::AlignConfig& cfg = report ? reportConfig : config;
  const double s = scale, zoom = o.Scale();
  const int64_t W = tpl->Width, H = tpl->Height;
  for (size_t i = 0; i < rois.size(); ++i) {
    ImRect name;
    const auto [x, y, w, h, cx, cy, lw] = designBox(o, rois[i], s, static_cast<int>(i) == selected, &name);
    const core::Point q = core::WarpPoint(p, W, H, cx, cy);
    o.DashedRect(q.X - w / 2, q.Y - h / 2, w, h, colCyan, lw);
    o.Line(cx, cy, q.X, q.Y, colYellow, kBoxWidth);
    o.Circle(q.X, q.Y, kTruthDotPx / zoom, colCyan, kMarkWidth);
    if (!report || i >= report->Matches.size()) continue;
    const core::RoiMatch& m = report->Matches[i];
    if (m.Found) o.Circle(m.Found->X, m.Found->Y, kMatchDotPx / zoom, m.Located ? colGreen : colRed, kMarkWidth);
    if (!report->Fit) continue;
    const core::Point f = core::ApplySimilarity(*report->Fit, cx, cy);
    uint32_t col = colYellow;
    std::string label = m.Name;
    if (truth && i < truth->PerRoiErrorPx.size() && !std::isnan(truth->PerRoiErrorPx[i])) {
      const double e = truth->PerRoiErrorPx[i];
      col = levelOverlayColor(core::TruthLevel(e, cfg));
      label = deltaLabel(m.Name, ui::F(2, fullPx(e)));
    }
    o.Rect(f.X - w / 2, f.Y - h / 2, w, h, col, kMarkWidth);
    o.Line(q.X, q.Y, f.X, f.Y, col, kMarkWidth);
    o.Label(f.X - w / 2, f.Y - h / 2, 0, -16, col, label, &name);
  }
  drawAlignLegend(o);
}

void AlignPanel::drawAlignedOverlay(const ui::Overlay& o) {
  if (!tpl) return;
  const auto g = alignFit();
  const core::Similarity v = g ? core::InvertSimilarity(*g) : core::Similarity{};
  const core::AlignConfig& cfg = reportConfig;
  const double s = scale, zoom = o.Scale();
  for (size_t i = 0; i < rois.size(); ++i) {
    ImRect name;
    const auto [x, y, w, h, cx, cy, lw] = designBox(o, rois[i], s, static_cast<int>(i) == selected, &name);
    if (!g || i >= report->Matches.size()) continue;
    const core::RoiMatch& m = report->Matches[i];
    const core::Point t = core::WarpPoint(reportParams, reportW, reportH, cx, cy);
    const core::Point at = core::ApplySimilarity(v, t.X, t.Y);
    double e = std::hypot(at.X - cx, at.Y - cy);
    if (truth && i < truth->PerRoiErrorPx.size() && !std::isnan(truth->PerRoiErrorPx[i])) e = truth->PerRoiErrorPx[i];
    const uint32_t col = levelOverlayColor(errLevel(e, cfg));
    o.DashedRect(at.X - w / 2, at.Y - h / 2, w, h, colCyan, lw);
    o.Line(cx, cy, at.X, at.Y, col, kMarkWidth);
    o.Label(x, y + h, 2, 2, col, deltaLabel(m.Name, ui::F(2, fullPx(e))), &name);
    if (m.Found) {
      const core::Point fp = core::ApplySimilarity(v, m.Found->X, m.Found->Y);
      o.Circle(fp.X, fp.Y, kMatchDotPx / zoom, m.Located ? colGreen : colRed, kMarkWidth);
    }
  }
  if (const alignedRef now = alignedNow(); now && now->check.Windows > 0) {
    const core::ShiftCheck& c = now->check;
    const uint32_t col = levelOverlayColor(errLevel(c.MaxPx, cfg));
    const double side = static_cast<double>(c.Win);
    o.Rect(c.Worst.X - side / 2, c.Worst.Y - side / 2, side, side, col, kMarkWidth);
    o.Label(c.Worst.X - side / 2, c.Worst.Y - side / 2, 2, -16, col,
           T("align.check.worst", "px", ui::F(2, fullPx(c.MaxPx))));
  }
  std::vector<legendEntry> entries = {{colGrey, T("align.legend.design")}};
  if (g) {
    entries.push_back({colCyan, T("align.legend.alignedTruth")});
    entries.push_back({colRed, T("align.legend.match")});
    entries.push_back({colYellow, T("align.legend.rest")});
  }
  drawLegend(o, entries);
}

void AlignPanel::drawAlignLegend(const ui::Overlay& o) {
  drawLegend(o, {{colGrey, T("align.legend.design")},
                 {colCyan, T("align.legend.truth")},
                 {colGreen, T("align.legend.found")},
                 {colRed, T("align.legend.match")},
                 {colYellow, T("align.legend.shift")}});
}

std::string AlignPanel::hoverAligned(int x, int y) const {
  const alignedRef r = alignedNow();
  if (!r || !tpl || x < 0 || y < 0 || x >= tpl->Width || y >= tpl->Height) return {};
  const auto i = static_cast<size_t>(int64_t(y) * tpl->Width + x);
  if (i >= r->re.Valid.size() || i >= r->re.Image.Data.size() || !r->re.Valid[i]) return T("align.view.noData");
  const int t = tpl->Data[i], al = r->re.Image.Data[i];
  if (viewKind == "alignedDiff") return "GV " + std::to_string(std::abs(t - al));
  if (viewKind == "alignedOverlay") return "T " + std::to_string(t) + "  A " + std::to_string(al);
  return "GV " + std::to_string(al);
}

}  // namespace quev::app::align
