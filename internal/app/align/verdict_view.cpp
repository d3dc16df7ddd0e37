// The bench's verdict section: the banner, reasons, the judgement against the truth, the pose
// table, residual and key figures, and the level functions the other bench views share.
#include <cfloat>
#include <cmath>
#include <limits>

#include "app/align/align_panel.hpp"
#include "app/app.hpp"
#include "app/colors.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app::align {
namespace {

constexpr ImU32 kBannerOk = 0xff00c000;
constexpr ImU32 kBannerManual = 0xff00d8ff;
constexpr ImU32 kBannerNg = 0xff0000ff;
constexpr ImU32 kBannerDark = 0xff000000;
constexpr ImU32 kBannerLight = 0xffffffff;
constexpr float kBannerTextScale = 1.5f;
constexpr float kBannerPad = 14;  // u, above and below the text together

// Shear and tilt count unless exactly 0 (not a number counts); a bend only with a wavelength.
bool beyondSimilarity(const core::WarpParams& p) {
  for (double v : {p.ShearX, p.ShearY, p.TiltX, p.TiltY})
    if (!(v == 0)) return true;
  return p.BendAmplitude != 0 && p.BendWavelength > 0;
}

// "Label: " and the value on the same line in a colour.
void labelledValue(const std::string& label, const std::string& value, const ImVec4& col) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted((label + ": ").c_str());
  ImGui::SameLine(0, 0);
  ImGui::TextColored(col, "%s", value.c_str());
}

}  // namespace

core::VerdictLevel errLevel(double px, const core::AlignConfig& cfg) { return core::TruthLevel(px, cfg); }

ImVec4 levelColor(std::string_view level) {
  if (level == core::kLevelOk) return ui::themePalette.textOK;
  if (level == core::kLevelManual) return ui::themePalette.textWarn;
  return ui::themePalette.textErr;
}

uint32_t levelOverlayColor(std::string_view level) {
  if (level == core::kLevelOk) return colGreen;
  if (level == core::kLevelManual) return colYellow;
  return colRed;
}

std::string levelText(std::string_view level) { return T("align.level." + std::string(level)); }

void VerdictBanner(std::string_view level, std::string_view text) {
  ImU32 fill = kBannerOk, ink = kBannerDark;
  if (level == core::kLevelNg) {
    fill = kBannerNg;
    ink = kBannerLight;
  } else if (level == core::kLevelManual) {
    fill = kBannerManual;
  }
  const float w = ImGui::GetContentRegionAvail().x;
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize() * kBannerTextScale;
  const char* b = text.data();
  const char* e = b + text.size();
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, b, e);
  const float h = ui::sc(kBannerPad) + ts.y;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ui::FillRect(dl, p, ImVec2(p.x + w, p.y + h), fill);
  ui::DrawEdge(dl, p, ImVec2(p.x + w, p.y + h), ui::kEdgeSunken);
  dl->AddText(font, size, ImVec2(p.x + (w - ts.x) * 0.5f, p.y + (h - ts.y) * 0.5f), ink, b, e);
  ImGui::Dummy(ImVec2(w, h));
}

void ResultTable(std::string_view id, const std::vector<std::string>& headers,
                 const std::vector<std::vector<ui::tableCell>>& rows) {
  const std::string key = "##rt-" + std::string(id) + "-" + CurrentLang();
  const int n = static_cast<int>(headers.size());
  if (n == 0 || !ImGui::BeginTable(key.c_str(), n,
                                   ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp))
    return;
  for (const auto& h : headers) ImGui::TableSetupColumn(h.c_str());
  ImGui::TableHeadersRow();
  for (const auto& row : rows) {
    ImGui::TableNextRow();
    for (size_t i = 0; i < row.size() && static_cast<int>(i) < n; ++i) {
      ImGui::TableSetColumnIndex(static_cast<int>(i));
      if (row[i].col) {
        ImGui::TextColored(*row[i].col, "%s", row[i].text.c_str());
      } else {
        ImGui::TextUnformatted(row[i].text.c_str());
      }
    }
  }
  ImGui::EndTable();
}

bool AlignPanel::truthChecked() const { return report && truth && !std::isnan(truth->MaxErrorPx); }

std::vector<verdictLine> AlignPanel::verdictLines() const {
  std::vector<verdictLine> out;
  auto add = [&](verdictLine::lineKind k, std::string text, ImVec4 col = {}) {
    verdictLine l;
    l.kind = k;
    l.text = std::move(text);
    l.col = col;
    out.push_back(std::move(l));
  };
  const ui::ThemeColors& th = ui::themePalette;
  if (!report) {
    add(verdictLine::note, T("align.result.empty"), th.textDim);
    return out;
  }
  const core::AlignConfig& cfg = reportConfig;
  verdictLine banner;
  banner.kind = verdictLine::banner;
  banner.level = report->Level;
  banner.text = T("align.banner." + report->Level);
  out.push_back(std::move(banner));
  if (reportStale())
    add(verdictLine::warn, T(a.Jobs.Busy("align") ? "align.result.running" : "align.result.stale"), th.textWarn);
  for (const auto& r : report->Reasons) add(verdictLine::warn, reasonText(r.Code, r.Message), th.textWarn);

  add(verdictLine::spacing, {});
  add(verdictLine::note, T("align.truth.title"), th.textDim);
  if (truthChecked()) {
    const core::VerdictLevel tl = core::TruthLevel(truth->MaxErrorPx, cfg);
    const core::TruthJudgement j = core::JudgeAgainstTruth(report->Level, tl);
    ImVec4 col = th.textWarn;
    if (j == "correct") col = th.textOK;
    if (j == "missed" || j == "false-alarm") col = th.textErr;
    add(verdictLine::coloured,
        T("align.truth." + j, "err", ui::F(2, fullPx(truth->MaxErrorPx)), "ok", ui::F(2, fullPx(cfg.OkResidualPx)),
          "ng", ui::F(2, fullPx(cfg.NgResidualPx)), "verdict", levelText(report->Level), "truth", levelText(tl)),
        col);
  } else {
    add(verdictLine::note, T("align.truth.none"), th.textDim);
  }

  add(verdictLine::spacing, {});
  if (report->Fit && reportW > 0) {
    const core::AlignPose set = core::TruthPose(reportParams, reportW, reportH);
    const core::AlignPose got = core::FitPose(reportW, reportH, *report->Fit);
    const double s = lastScale;
    auto shiftRow = [&](const char* key, double from, double to) {
      const double d = to - from;
      return std::vector<ui::tableCell>{
          {T(key), std::nullopt},
          {ui::F(2, from * s), std::nullopt},
          {ui::F(2, to * s), std::nullopt},
          {ui::F(2, d * s), levelColor(errLevel(std::abs(d), cfg))},
      };
    };
    auto plainRow = [&](const char* key, double from, double to, int dec) {
      return std::vector<ui::tableCell>{{T(key), std::nullopt},
                                        {ui::F(dec, from), std::nullopt},
                                        {ui::F(dec, to), std::nullopt},
                                        {ui::F(dec, to - from), std::nullopt}};
    };
    verdictLine pose;
    pose.kind = verdictLine::table;
    pose.headers = {T("align.pose.item"), T("align.pose.set"), T("align.pose.measured"), T("align.pose.delta")};
    pose.rows = {shiftRow("align.pose.shiftX", set.ShiftX, got.ShiftX),
                 shiftRow("align.pose.shiftY", set.ShiftY, got.ShiftY),
                 plainRow("align.pose.theta", set.ThetaDeg, got.ThetaDeg, 3),
                 plainRow("align.pose.scale", set.Scale, got.Scale, 5)};
    out.push_back(std::move(pose));
    if (beyondSimilarity(reportParams)) add(verdictLine::note, T("align.result.modelNote"), th.textDim);
  } else {
    add(verdictLine::warn, T("align.result.fitFailed"), th.textWarn);
  }

  // Without a fit the engine leaves the RMS at 0, which would read as a perfect residual.
  const double rms = report->Fit ? report->ResidualRms : std::numeric_limits<double>::quiet_NaN();
  verdictLine res;
  res.kind = verdictLine::labelled;
  res.text = T("align.result.residualRms");
  res.value = ui::F(3, fullPx(rms)) + " px";
  res.col = levelColor(errLevel(rms, cfg));
  out.push_back(std::move(res));
  add(verdictLine::note,
      T("align.result.thresholds", "ok", ui::F(2, fullPx(cfg.OkResidualPx)), "ng", ui::F(2, fullPx(cfg.NgResidualPx))),
      th.textDim);

  const alignedRef now = alignedNow();
  verdictLine kv;
  kv.kind = verdictLine::keyValues;
  kv.kv = {{T("align.result.meanNcc"), ui::F(4, report->MeanNcc)},
           {T("align.result.elapsed"), ui::F(1, elapsedMs) + " ms"}};
  if (now && now->used > 0 && !std::isnan(now->before))
    kv.kv.emplace_back(T("align.gain.label"), ui::F(2, now->before) + " → " + ui::F(2, now->after));
  out.push_back(std::move(kv));

  if (now) {
    const core::ShiftCheck& c = now->check;
    if (c.Windows <= 0) {
      add(verdictLine::note, T("align.check.none"), th.textDim);
    } else {
      verdictLine chk;
      chk.kind = verdictLine::labelled;
      chk.text = T("align.check.label");
      chk.value = ui::F(2, fullPx(c.MaxPx)) + " / " + ui::F(2, fullPx(c.RmsPx)) + " px";
      chk.col = levelColor(errLevel(c.MaxPx, cfg));
      out.push_back(std::move(chk));
      add(verdictLine::note,
          T("align.check.note", "n", c.Windows, "total", c.Total, "ok", ui::F(2, fullPx(cfg.OkResidualPx))),
          th.textDim);
    }
    add(verdictLine::note, T("align.gain.note"), th.textDim);
  }
  return out;
}

void AlignPanel::drawVerdict() {
  for (const verdictLine& l : verdictLines()) {
    switch (l.kind) {
      case verdictLine::banner:
        VerdictBanner(l.level, l.text);
        break;
      case verdictLine::note:
      case verdictLine::warn:
      case verdictLine::coloured:
        ui::wrappedColored(l.text, l.col);
        break;
      case verdictLine::spacing:
        ImGui::Spacing();
        break;
      case verdictLine::table:
        ResultTable("pose", l.headers, l.rows);
        break;
      case verdictLine::labelled:
        labelledValue(l.text, l.value, l.col);
        break;
      case verdictLine::keyValues:
        ui::KVTable("align-kv", l.kv);
        break;
    }
  }
}

}  // namespace quev::app::align
