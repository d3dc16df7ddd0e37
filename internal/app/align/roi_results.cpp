// The bench's per-box results: the match table, a row click, and the diagnosis lines that
// explain the boxes needing attention.
#include <cmath>

#include "app/align/align_panel.hpp"
#include "app/app.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/labels.hpp"
#include "ui/theme.hpp"

namespace quev::app::align {
namespace {

constexpr double kWhollyInside = 0.9995;  // below: the window sticks out
constexpr double kInlierInside = 0.99;    // an inlier this far inside needs no line
constexpr double kOccludedShare = 0.05;   // from here a cover is worth a word
constexpr int kTableRows = 8;

}  // namespace

std::string pctText(double share) {
  const double p = share * 100;
  if (p > 0 && p < 1) return ui::F(1, p);
  if (p > 99 && p < 100) return ui::F(1, std::floor(10 * p) / 10);
  return ui::F(0, p);
}

double effectiveOverlap(const core::AlignConfig& cfg) {
  return cfg.MinOverlap > 0 && cfg.MinOverlap < 1 ? cfg.MinOverlap : 1;
}

ui::tableCell AlignPanel::roiCell(int row, int col) const {
  const auto i = static_cast<size_t>(row);
  const core::RoiMatch& m = report->Matches[i];
  const core::AlignConfig& cfg = reportConfig;
  // A length in working pixels: shown at full resolution, coloured by its level; "—" uncoloured.
  auto length = [&](bool has, double v) -> ui::tableCell {
    if (!has || std::isnan(v)) return {"—", std::nullopt};
    return {ui::F(3, fullPx(v)), levelColor(errLevel(v, cfg))};
  };
  const bool hasResidual = i < report->Residuals.size() && report->Residuals[i] >= 0;
  switch (col) {
    case 0:
      return {m.Name, std::nullopt};
    case 1:
      return {ui::F(4, m.Ncc), std::nullopt};
    case 2:
      return {ui::F(4, m.Uniqueness), std::nullopt};
    case 3:
      return length(hasResidual, hasResidual ? report->Residuals[i] : 0);
    case 4:
      return length(i < diag.size(), i < diag.size() ? diag[i].MatchErrPx : 0);
    case 5: {
      const bool has = truth && i < truth->PerRoiErrorPx.size();
      return length(has, has ? truth->PerRoiErrorPx[i] : 0);
    }
    default:
      if (!m.Located) return {matchReasonText(m.Reason), ui::themePalette.textErr};
      if (hasResidual) return {T("align.status.inlier"), ui::themePalette.textOK};
      return {T("align.status.outlier"), ui::themePalette.textWarn};
  }
}

void AlignPanel::selectResult(int row) {
  if (!report || row < 0 || static_cast<size_t>(row) >= report->Matches.size()) return;
  const core::RoiMatch& m = report->Matches[static_cast<size_t>(row)];
  selected = row;
  heat = m.Surface;
  const core::Point at = m.Found.value_or(m.Expected);
  a.Viewer->CenterOn(at.X, at.Y);
}

std::vector<roiNote> AlignPanel::roiNotes() const {
  std::vector<roiNote> out;
  if (!report || diag.size() != report->Matches.size()) return out;
  const core::AlignConfig& cfg = reportConfig;
  for (size_t i = 0; i < report->Matches.size(); ++i) {
    const core::RoiMatch& m = report->Matches[i];
    const core::RoiDiagnosis& d = diag[i];
    const bool inlier = i < report->Residuals.size() && report->Residuals[i] >= 0;
    std::vector<std::string> causes;
    if (d.InsideShare < kWhollyInside) {
      const double min = effectiveOverlap(cfg);
      const std::string px = ui::F(1, fullPx(d.OverhangPx));
      if (min > d.InsideShare) {
        causes.push_back(T("align.cause.tooFarOut", "in", pctText(d.InsideShare), "min", pctText(min), "px", px));
      } else {
        causes.push_back(T("align.cause.overhang", "px", px, "out", pctText(1 - d.InsideShare), "min", pctText(min)));
      }
    }
    if (d.Occluded >= kOccludedShare) causes.push_back(T("align.cause.occluded", "pct", pctText(d.Occluded)));
    roiNote n;
    std::string head;
    if (!m.Located) {
      head = T("align.note.missing", "name", m.Name, "why", matchReasonText(m.Reason), "ncc", ui::F(3, m.Ncc));
      n.level = core::kLevelNg;
    } else if (inlier) {
      if (d.InsideShare >= kInlierInside && d.Occluded < kOccludedShare) continue;
      head = m.Name + T("align.colon");
      n.level = core::kLevelOk;
    } else {
      head = T("align.note.outlier", "name", m.Name, "dev", ui::F(1, fullPx(d.FitDevPx)), "th",
               ui::F(1, fullPx(cfg.RansacThresholdPx)));
      n.level = core::kLevelManual;
    }
    n.text = head;
    if (!causes.empty()) {
      n.text += " ";
      for (size_t c = 0; c < causes.size(); ++c) {
        if (c > 0) n.text += T("align.sep");
        n.text += causes[c];
      }
      n.text += T("align.end");
    }
    out.push_back(std::move(n));
  }
  return out;
}

void AlignPanel::drawRoiResults() {
  if (!report) {
    ui::Note(T("align.result.empty"));
    return;
  }
  const std::vector<std::string> headers = {T("align.col.roi"),      T("align.col.ncc"),   T("align.col.uniqueness"),
                                            T("align.col.residual"), T("align.col.match"), T("align.col.truth"),
                                            T("align.col.status")};
  const int n = static_cast<int>(report->Matches.size());
  const float height = kTableRows * ImGui::GetFrameHeightWithSpacing() + 8;
  const int clicked = ui::DataTableColored(
      "align-matches", headers, n, height, [this](int r, int c) { return roiCell(r, c); }, selected);
  selectResult(clicked);
  ui::Note(T("align.col.explain"));
  const std::vector<roiNote> notes = roiNotes();
  if (notes.empty()) return;
  ImGui::Spacing();
  ui::Note(T("align.notes.title"));
  for (const roiNote& note : notes) {
    if (note.level == core::kLevelOk) {
      ui::Note(note.text);
    } else {
      ui::wrappedColored(note.text, levelColor(note.level == core::kLevelManual ? core::kLevelManual : core::kLevelNg));
    }
  }
}

}  // namespace quev::app::align
