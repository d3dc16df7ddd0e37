// The defect page's right column: the result summary, the focus filter, the material statistics
// and the defect list, and the probe section.
#include "app/defect/defect_right.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/params_edit.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/tables.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {

std::string materialCell(const inspect::Report& rep, const inspect::Params& p, int m, int col) {
  const size_t i = static_cast<size_t>(std::clamp(m, 0, inspect::kMaterials - 1));
  const inspect::MaterialStats& st = rep.PerMaterial[i];
  const inspect::MaterialParams& mp = p.Materials[i];
  switch (col) {
    case 0: return inspect::String(static_cast<inspect::Material>(i));
    case 1: return std::to_string(st.Pixels);
    case 2: return ui::F(1, st.Mean);
    case 3: return ui::F(1, st.Std);
    case 4: return std::to_string(st.Min);
    case 5: return std::to_string(st.Max);
    // Appended, not joined with a literal in front: GCC 12 takes that for an overlapping copy (-Wrestrict).
    case 6:
      if (!mp.Enabled) return "-";
      return std::string("[").append(ui::F(0, mp.Low)).append(",").append(ui::F(0, mp.High)).append("]");
    case 7: return mp.Enabled ? std::to_string(st.Bright) : "-";
    case 8: return mp.Enabled ? std::to_string(st.Dark) : "-";
    default: return {};
  }
}

std::string defectListNote(size_t n) {
  if (n == 0) return T("defect.filter.empty");
  if (n > static_cast<size_t>(kMaxDefectRows)) return T("defect.result.truncated", "shown", kMaxDefectRows, "total", n);
  return {};
}

std::string defectCell(const inspect::Defect& d, int col) {
  switch (col) {
    case 0: return inspect::String(d.Material);
    case 1: return T(d.Polarity == inspect::Polarity::Bright ? "defect.polarity.bright" : "defect.polarity.dark");
    case 2: return ruleLabel(d.Rules);
    case 3: return std::to_string(d.Area);
    case 4: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%lldx%lld", static_cast<long long>(d.BBox.W), static_cast<long long>(d.BBox.H));
      return buf;
    }
    case 5: return std::to_string(d.PeakGV);
    case 6: return ui::F(1, d.Excess);
    case 7: return ui::F(1, d.MeanGV);
    default: return {};
  }
}

void DefectPanel::drawFocusFilter(const inspect::Report& rep) {
  const focusCounts n = countFocus(&rep, focusMaterial(focus));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("defect.filter.label").c_str());
  struct Btn {
    std::string caption;
    const char* id;
    focusPolarity pol;
  } const btns[] = {{T("defect.filter.all", "n", n.all), "defect-flt-all", focusAll},
                    {T("defect.filter.bright", "n", n.bright), "defect-flt-bright", focusBright},
                    {T("defect.filter.dark", "n", n.dark), "defect-flt-dark", focusDark}};
  for (size_t i = 0; i < 3; ++i) {
    if (i == 0)
      ImGui::SameLine();
    else
      ui::WrapSameLine(btns[i].caption);
    if (ui::ToolButton(btns[i].caption, btns[i].id, focus.polarity == btns[i].pol)) focus.polarity = btns[i].pol;
  }
  ui::Note(T("defect.filter.showing", "name", focusName(focus.target), "pol", focusPolName(focus.polarity), "n",
             focusRows().size()));
}

void DefectPanel::DrawRight() {
  if (mode == defectModeSynth) {
    svc->drawOutputPanel(*this);
    return;
  }
  if (ui::Section(T("defect.section.result"), "defect-sec-result")) {
    if (!lastReport) {
      ui::Note(T("defect.result.empty"));
    } else {
      // Held for the frame: a click below may not outlive the report it names.
      const std::shared_ptr<const inspect::Report> rep = lastReport;
      ui::KVTable("defect-result-kv", {{T("defect.result.defectCount"), std::to_string(rep->Defects.size())},
                                       {T("defect.result.filteredCount"), std::to_string(rep->Filtered)},
                                       {T("defect.result.flaggedPixels"), std::to_string(rep->FlaggedPixels)}});
      drawFocusFilter(*rep);

      const float rowH = ImGui::GetFrameHeightWithSpacing();
      const std::vector<std::string> mcols{T("defect.mcol.material"), T("defect.mcol.pixels"), T("defect.mcol.mean"),
                                           T("defect.mcol.std"),      T("defect.mcol.min"),    T("defect.mcol.max"),
                                           T("defect.mcol.range"),    T("defect.mcol.bright"), T("defect.mcol.dark")};
      const inspect::Params& params = inspectParams[channelIndex(channel)];
      const int selected = focus.target == quev::golden::Target::SR ? 1 : 0;
      const int clicked = ui::DataTable(
          "defect-materials", mcols, 4, rowH * 5 + 8,
          [&](int r, int c) { return materialCell(*rep, params, kMaterialRows[static_cast<size_t>(r)], c); }, selected);
      if (clicked == 0 || clicked == 1) SelectSubTab(clicked);

      const std::vector<int>& rows = focusRows();
      if (!rows.empty()) {
        const int shown = std::min(static_cast<int>(rows.size()), kMaxDefectRows);
        const std::vector<std::string> dcols{T("defect.col.material"), T("defect.col.polarity"), T("defect.col.rule"),
                                             T("defect.col.area"),     T("defect.col.size"),     T("defect.col.peakGv"),
                                             T("defect.col.excess"),   T("defect.col.meanGv")};
        const int row = ui::DataTable(
            "defect-list", dcols, shown, rowH * 12 + 8,
            [&](int r, int c) { return defectCell(rep->Defects[static_cast<size_t>(rows[static_cast<size_t>(r)])], c); },
            -1);
        if (row >= 0 && row < shown && a.Viewer) {
          const inspect::Defect& d = rep->Defects[static_cast<size_t>(rows[static_cast<size_t>(row)])];
          a.Viewer->CenterOn(d.CentroidX, d.CentroidY);
        }
      }
      if (const std::string note = defectListNote(rows.size()); !note.empty()) ui::Note(note);
    }
  }
  if (ui::Section(T("defect.section.probe"), "defect-sec-probe")) drawProbe();
}

}  // namespace quev::app::defect
