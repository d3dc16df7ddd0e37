// The detection parameters window: F1 and Esc, its frame and caption, and its body of per-channel
// settings, material sections and tile rules.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <filesystem>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/dialog_frame.hpp"
#include "app/defect/params_dialog.hpp"
#include "app/defect/params_edit.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {

namespace {

// Integer sliders work on int; the parameter records hold 64-bit values.
bool sliderInt64(std::string_view label, std::string_view id, int64_t& v, int lo, int hi) {
  int shown = static_cast<int>(std::clamp<int64_t>(v, lo, hi));
  if (!ui::SliderInputInt(label, id, shown, lo, hi)) return false;
  v = shown;
  return true;
}

std::string wid(std::string_view base, int m) { return std::string(base) + "-" + std::to_string(m); }

bool drawRule(inspect::TileRule& r, std::string_view title, std::string_view id, double brightMax, double darkMax) {
  bool changed = false;
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  const std::string b(id);
  changed |= ui::Check(T("defect.rule.enable"), b + "-on", r.Enabled);
  changed |= ui::SliderInputF64(T("defect.rule.bright"), b + "-bright", r.Bright, 0, brightMax, "%.1f");
  changed |= ui::SliderInputF64(T("defect.rule.dark"), b + "-dark", r.Dark, 0, darkMax, "%.1f");
  changed |= sliderInt64(T("defect.rule.brightSize"), b + "-bsize", r.BrightSize, 1, 64);
  changed |= sliderInt64(T("defect.rule.darkSize"), b + "-dsize", r.DarkSize, 1, 64);
  return changed;
}

}  // namespace

bool drawMaterialRules(int m, inspect::MaterialParams& mp) {
  bool changed = drawRule(mp.Abs, T("defect.rule.abs.title"), wid("rule-abs", m), 255, 255);
  changed |= drawRule(mp.Pct, T("defect.rule.pct.title"), wid("rule-pct", m), 300, 100);
  ui::Note(T("defect.rule.offsetNote"));
  return changed;
}

bool DefectPanel::drawTileGlobal(inspect::Params& p) {
  bool changed = false;
  ui::Note(T("defect.rule.note"));
  int64_t size = shownTileSize(p);
  if (sliderInt64(T("defect.rule.tileSize"), "rule-tile-size", size, 16, 2000)) {
    setTileSize(*this, size);
    changed = true;
  }
  bool smooth = p.TileSmooth;
  if (ui::Check(T("defect.rule.smooth"), "rule-tile-smooth", smooth)) {
    setTileSmooth(*this, smooth);
    changed = true;
  }
  ui::Note(T("defect.rule.tileNote"));
  return changed;
}

namespace {

// The body of the window for the current channel; true when a run is due.
bool drawParamsBody(DefectPanel& pg) {
  const size_t c = channelIndex(pg.channel);
  inspect::Params& P = pg.inspectParams[c];
  bool marked = false;
  ui::Note(T("defect.insp.channel", "name", kChannelNames[c]));
  ui::Note(T("defect.insp.focusNow", "name", focusName(pg.focus.target)));
  ui::Note(T("defect.insp.explain"));
  ui::SliderInputF64(T("defect.insp.learnK"), "insp-learnk", pg.learnK, 0.5, 12, "%.1f");
  if (ui::Button(T("defect.insp.relearn"), "insp-relearn")) {
    pg.requestRelearn();
    marked = true;
  }
  ImGui::SameLine();
  if (ui::Button(T("defect.insp.reset"), "insp-reset")) {
    pg.resetInspect();
    marked = true;
  }
  ui::Note(T("defect.insp.learnNote"));
  if (ui::Button(T("defect.insp.saveFile"), "insp-save")) pg.saveParamsFile();
  ImGui::SameLine();
  if (ui::Button(T("defect.insp.loadFile"), "insp-load") && pg.loadParamsFile()) marked = true;
  ui::Note(T("defect.insp.fileNote", "path", (std::filesystem::path(pg.sessionDir()) / "inspect.json").string()));
  pg.inspMsg.draw();

  int64_t margin = P.EdgeMargin;
  if (sliderInt64(T("defect.insp.edgeMargin"), "insp-edge", margin, 0, 64)) {
    setEdgeMargin(pg, margin);
    marked = true;
  }
  ui::Note(T("defect.insp.edgeNote"));
  if (pg.lastReport && pg.lastReport->EdgeIgnored > 0)
    ui::Note(T("defect.insp.edgeIgnored", "px", pg.lastReport->EdgeIgnored));
  int64_t radius = P.BackgroundRadius;
  if (sliderInt64(T("defect.insp.bgRadius"), "insp-bgr", radius, 0, 16)) {
    setBackgroundRadius(pg, radius);
    marked = true;
  }
  ui::Note(T("defect.insp.bgNote"));
  marked |= pg.drawTileGlobal(P);

  const int focused = static_cast<int>(focusMaterial(pg.focus));
  for (int m : materialOrder(pg.focus.target)) {
    const auto mat = static_cast<inspect::Material>(m);
    std::string title = inspect::String(mat);
    if (m == focused) title += "  " + T("defect.insp.focusMark");
    if (!ui::Section(title, wid("insp-mat", m))) continue;
    inspect::MaterialParams& mp = P.Materials[static_cast<size_t>(m)];
    bool enabled = mp.Enabled;
    if (ui::Check(T("defect.insp.enabled"), wid("insp-on", m), enabled)) {
      setEnabled(mp, enabled);
      marked = true;
    }
    bool interval = !mp.IntervalOff;
    if (ui::Check(T("defect.insp.intervalOn"), wid("insp-interval", m), interval)) {
      setIntervalOn(mp, interval);
      marked = true;
    }
    double low = mp.Low, high = mp.High;
    if (ui::SliderInputF64(T("defect.insp.low"), wid("insp-low", m), low, 0, 255, "%.0f")) {
      setLow(mp, low);
      marked = true;
    }
    if (ui::SliderInputF64(T("defect.insp.high"), wid("insp-high", m), high, 0, 255, "%.0f")) {
      setHigh(mp, high);
      marked = true;
    }
    int64_t size = mp.Size, minArea = mp.MinArea;
    if (sliderInt64(T("defect.insp.size"), wid("insp-size", m), size, 1, 64)) {
      setSize(mp, size);
      marked = true;
    }
    if (sliderInt64(T("defect.insp.minArea"), wid("insp-minarea", m), minArea, 1, 2000)) {
      setMinArea(mp, minArea);
      marked = true;
    }
    bool local = mp.LocalBackground;
    if (ui::Check(T("defect.insp.bgMaterial"), wid("insp-localbg", m), local)) {
      setLocalBackground(pg, m, local);
      marked = true;
    }
    marked |= drawMaterialRules(m, mp);
    if (!pg.lastReport) continue;
    const inspect::MaterialStats& st = pg.lastReport->PerMaterial[static_cast<size_t>(m)];
    if (st.Pixels > 0)
      ui::Note(T("defect.insp.stats", "pixels", st.Pixels, "mean", ui::F(1, st.Mean), "std", ui::F(1, st.Std), "min",
                 static_cast<int>(st.Min), "max", static_cast<int>(st.Max)));
    if (st.Tiles > 0)
      ui::Note(T("defect.insp.tileStats", "tiles", st.Tiles, "min", ui::F(1, st.TileMeanMin), "max",
                 ui::F(1, st.TileMeanMax)));
  }
  return marked;
}

}  // namespace

void DefectPanel::DrawDialogs() {
  if (mode == defectModeInspect) drawParamsDialog();
  else drawSelectionEditor();
}

void DefectPanel::drawParamsDialog() {
  if (ImGui::IsKeyPressed(GLFW_KEY_F1, false) && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
    paramsOpen = !paramsOpen;
  if (paramsOpen && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) paramsOpen = false;
  if (!paramsOpen) return;

  const ImVec2 vp = ImGui::GetMainViewport()->Pos;
  ImGui::SetNextWindowPos(ImVec2(vp.x + 356, vp.y + 120), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(ui::sc(480), ui::sc(640)), ImGuiCond_FirstUseEver);
  const dialogFrame f = beginDialog("##defect-params", T("defect.params.title"), "defect-params-close");
  bool marked = false;
  if (f.shown) {
    if (f.closed) paramsOpen = false;
    if (beginDialogBody("defect-params-body")) marked = drawParamsBody(*this);
    ImGui::EndChild();
  }
  ImGui::End();
  if (marked) requestRun();
}

}  // namespace quev::app::defect
