// The operator wording of the bench's verdict reasons and box match failures.
#include <cmath>

#include "app/align/align_panel.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"

namespace quev::app::align {

std::string AlignPanel::matchReasonText(std::string_view code) const {
  if (code == core::kReasonFlat || code == core::kReasonLowNcc || code == core::kReasonOutOfRange)
    return T("align.match." + std::string(code));
  return std::string(code);
}

std::string AlignPanel::reasonWithRois(const std::string& prefix, detailKind kind) const {
  if (!report) return prefix;
  const double s = lastScale;
  std::vector<std::string> parts;
  for (size_t i = 0; i < report->Matches.size(); ++i) {
    const core::RoiMatch& m = report->Matches[i];
    switch (kind) {
      case detailOutlier:
        if (m.Located && m.Found && i < report->Residuals.size() && i < diag.size() && !(report->Residuals[i] >= 0))
          parts.push_back(T("align.detail.outlier", "name", m.Name, "dev", ui::F(1, s * diag[i].FitDevPx), "th",
                            ui::F(1, s * reportConfig.RansacThresholdPx)));
        break;
      case detailAmbiguous:
        if (m.Located && !(m.Uniqueness >= reportConfig.MinUniqueness))
          parts.push_back(T("align.detail.ambiguous", "name", m.Name, "u", ui::F(3, m.Uniqueness), "min",
                            ui::F(2, reportConfig.MinUniqueness)));
        break;
      case detailMissing:
        if (!m.Located) parts.push_back(T("align.detail.missing", "name", m.Name, "why", matchReasonText(m.Reason)));
        break;
    }
  }
  if (parts.empty()) return prefix;
  std::string out = prefix + T("align.colon");
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += T("align.sep");
    out += parts[i];
  }
  return out;
}

std::string AlignPanel::reasonText(std::string_view code, std::string_view) const {
  const double s = lastScale;
  if (code == core::kReasonTooFewLocated) {
    int n = 0;
    if (report)
      for (const auto& m : report->Matches) n += m.Located ? 1 : 0;
    return T("align.reason.too-few-located", "n", n);
  }
  if (code == core::kReasonNoFit) return T("align.reason.no-fit");
  const double rms = report ? report->ResidualRms : std::nan("");
  if (code == core::kReasonResidualHigh)
    return T("align.reason.residual-high", "rms", ui::F(3, s * rms), "th", ui::F(3, s * reportConfig.NgResidualPx));
  if (code == core::kReasonResidualWarn)
    return T("align.reason.residual-warn", "rms", ui::F(3, s * rms), "th", ui::F(3, s * reportConfig.OkResidualPx));
  if (code == core::kReasonOutlier) return reasonWithRois(T("align.reason.outlier"), detailOutlier);
  if (code == core::kReasonAmbiguous) return reasonWithRois(T("align.reason.ambiguous"), detailAmbiguous);
  if (code == core::kReasonRoiMissing) return reasonWithRois(T("align.reason.roi-missing"), detailMissing);
  return std::string(code);
}

}  // namespace quev::app::align
