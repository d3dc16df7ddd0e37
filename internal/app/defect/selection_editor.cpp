// The floating editor of the selected defect strokes and the edits its controls apply.
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/dialog_frame.hpp"
#include "app/defect/selection_edit.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

constexpr double kMinPct = 1, kMaxPct = 300;
constexpr double kMinDelta = 1, kMaxDelta = 255;
constexpr double kMinRadius = 0.5, kMaxRadius = 40;
// Where the editor first opens: this far left of and above the canvas's lower right corner,
// and its size (u).
constexpr float kEditorLeft = 386, kEditorUp = 372;
constexpr float kEditorW = 320, kEditorH = 360;

bool sized(const core::DefectStroke& s) { return s.Shape == core::ShapeSpot || s.Shape == core::ShapeLine; }

void scale(core::DefectStroke& s, double amp, double size) {
  switch (s.Amplitude) {
    case core::AmplitudeRelative:
      s.RelativePct = std::clamp(s.RelativePct * amp, kMinPct, kMaxPct);
      break;
    case core::AmplitudeTarget:
      break;
    default:
      s.DeltaGv = std::clamp(s.DeltaGv * amp, kMinDelta, kMaxDelta);
      break;
  }
  if (sized(s)) s.Radius = std::clamp(s.Radius * size, kMinRadius, kMaxRadius);
}

std::vector<std::string> texts(std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* k : keys) out.push_back(T(k));
  return out;
}

void dimText(const std::string& s) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui::themePalette.textDim);
  ImGui::TextUnformatted(s.c_str());
  ImGui::PopStyleColor();
}

// The editor's body; stops after a delete or deselect.
void editorBody(DefectPanel& p, const std::vector<std::shared_ptr<core::DefectStroke>>& chosen) {
  dimText(T("defect.sel.count", "n", chosen.size()));
  if (p.renderRev != p.renderedRev) dimText(T("defect.sel.stale"));
  if (ui::Button(T("defect.sel.hide"), "sel-hide")) p.applyToSelection(makeWeaker);
  const std::string clearer = T("defect.sel.clear"), del = T("defect.sel.delete"), off = T("defect.sel.deselect");
  ui::WrapSameLine(clearer);
  if (ui::Button(clearer, "sel-clear")) p.applyToSelection(makeStronger);
  ui::WrapSameLine(del);
  if (ui::Button(del, "sel-delete")) {
    p.deleteSelected();
    return;
  }
  ui::WrapSameLine(off);
  if (ui::Button(off, "sel-deselect")) {
    p.clearSelection();
    return;
  }

  // The first selected stroke stands for all of them.
  const core::DefectStroke first = *chosen.front();
  int kind = first.Kind == core::DefectDark ? 1 : 0;
  if (ui::Combo(T("defect.sel.kind"), "sel-kind", kind, texts({"defect.kind.bright", "defect.kind.dark"}))) {
    const core::DefectKind k = kind == 1 ? core::DefectDark : core::DefectBright;
    p.applyToSelection([k](core::DefectStroke& s) { s.Kind = k; });
  }
  int amp = first.Amplitude;
  if (ui::Combo(T("defect.sel.ampMode"), "sel-ampmode", amp,
                texts({"defect.amplitude.absolute", "defect.amplitude.relative", "defect.amplitude.target"}))) {
    const auto m = static_cast<core::DefectAmplitude>(amp);
    p.applyToSelection([m](core::DefectStroke& s) { setAmplitudeMode(s, m); });
  }
  // The value slider of the first stroke's mode.
  const char *key = "defect.sel.value.delta", *id = "sel-value-delta";
  double lo = kMinDelta, hi = kMaxDelta, v = first.DeltaGv;
  if (first.Amplitude == core::AmplitudeRelative) {
    key = "defect.sel.value.pct";
    id = "sel-value-pct";
    lo = kMinPct;
    hi = kMaxPct;
    v = first.RelativePct;
  } else if (first.Amplitude == core::AmplitudeTarget) {
    key = "defect.sel.value.target";
    id = "sel-value-target";
    lo = 0;
    hi = 255;
    v = first.TargetGv;
  }
  if (ui::SliderF64(T(key), id, v, lo, hi, "%.0f")) p.applyToSelection(valueEdit(first.Amplitude, v));
  double r = first.Radius;
  if (ui::SliderF64(T("defect.sel.radius"), "sel-radius", r, kMinRadius, kMaxRadius, "%.1f"))
    p.applyToSelection([r](core::DefectStroke& s) {
      if (sized(s)) s.Radius = r;
    });
  double soft = first.Softness;
  if (ui::SliderF64(T("defect.sel.softness"), "sel-softness", soft, 0, 1, "%.2f"))
    p.applyToSelection([soft](core::DefectStroke& s) { s.Softness = soft; });
  double grain = first.Grain;
  if (ui::SliderF64(T("defect.sel.grain"), "sel-grain", grain, 0, 1, "%.2f"))
    p.applyToSelection([grain](core::DefectStroke& s) { s.Grain = grain; });
  int prof = first.Profile;
  if (ui::Combo(T("defect.sel.profile"), "sel-profile", prof,
                texts({"defect.profile.linear", "defect.profile.gaussian"}))) {
    const auto pr = static_cast<core::DefectProfile>(prof);
    p.applyToSelection([pr](core::DefectStroke& s) { s.Profile = pr; });
  }
  auto entryOf = [&p](const std::shared_ptr<core::DefectStroke>& s) {
    return std::find_if(p.strokes.begin(), p.strokes.end(), [&](const strokeEntry& e) { return e.gv == s; });
  };
  bool on = entryOf(chosen.front())->enabled;
  if (ui::Check(T("defect.sel.enabled"), "sel-enabled", on)) {
    for (const auto& s : chosen)
      if (auto it = entryOf(s); it != p.strokes.end()) it->enabled = on;
    ++p.renderRev;
    p.requestRun();
  }
}

}  // namespace

void makeWeaker(core::DefectStroke& s) { scale(s, 0.8, 0.9); }
void makeStronger(core::DefectStroke& s) { scale(s, 1.25, 1.1); }

void setAmplitudeMode(core::DefectStroke& s, core::DefectAmplitude mode) {
  s.Amplitude = mode;
  switch (mode) {
    case core::AmplitudeRelative:
      if (s.RelativePct == 0) s.RelativePct = 40;
      break;
    case core::AmplitudeTarget:
      s.HasTarget = true;
      if (s.TargetGv == 0) s.TargetGv = s.Kind == core::DefectDark ? 10 : 250;
      break;
    default:
      if (s.DeltaGv == 0) s.DeltaGv = 60;
      break;
  }
}

std::function<void(core::DefectStroke&)> valueEdit(core::DefectAmplitude shown, double v) {
  switch (shown) {
    case core::AmplitudeRelative:
      return [v](core::DefectStroke& s) { s.RelativePct = v; };
    case core::AmplitudeTarget:
      return [v](core::DefectStroke& s) {
        s.TargetGv = v;
        s.HasTarget = true;
      };
    default:
      return [v](core::DefectStroke& s) { s.DeltaGv = v; };
  }
}

void DefectPanel::drawSelectionEditor() {
  pruneSelection();
  const auto chosen = selectedStrokes();
  if (chosen.empty()) return;

  const ui::Viewer::CanvasRect canvas = a.Viewer ? a.Viewer->Canvas() : ui::Viewer::CanvasRect{};
  // Position and size scale alike and stay inside the canvas at any font size.
  const ImVec2 size(std::min(ui::sc(kEditorW), std::max(1.0f, canvas.Size.x)),
                    std::min(ui::sc(kEditorH), std::max(1.0f, canvas.Size.y)));
  const float x = std::clamp(canvas.Origin.x + canvas.Size.x - ui::sc(kEditorLeft), canvas.Origin.x,
                             std::max(canvas.Origin.x, canvas.Origin.x + canvas.Size.x - size.x));
  const float y = std::clamp(canvas.Origin.y + canvas.Size.y - ui::sc(kEditorUp), canvas.Origin.y,
                             std::max(canvas.Origin.y, canvas.Origin.y + canvas.Size.y - size.y));
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
  const dialogFrame f = beginDialog("##defect-selection", T("defect.sel.title"), "sel-close");
  if (!f.shown || f.closed) {
    if (f.closed) clearSelection();
    ImGui::End();
    return;
  }
  if (beginDialogBody("sel-body")) editorBody(*this, chosen);
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace quev::app::defect
