// The floating editor of the selected defect strokes and the edits its controls apply.
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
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
// Where the editor first opens: this far left of and above the canvas's lower right corner
// (screen px).
constexpr float kEditorLeft = 386, kEditorUp = 372;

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

void DefectPanel::drawSelectionEditor() {
  pruneSelection();
  const auto chosen = selectedStrokes();
  if (chosen.empty()) return;

  const ui::Viewer::CanvasRect canvas = a.Viewer ? a.Viewer->Canvas() : ui::Viewer::CanvasRect{};
  ImGui::SetNextWindowPos(ImVec2(canvas.Origin.x + canvas.Size.x - kEditorLeft,
                                 canvas.Origin.y + canvas.Size.y - kEditorUp),
                          ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(ui::sc(320), ui::sc(360)), ImGuiCond_FirstUseEver);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 0));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  const bool shown = ImGui::Begin("##defect-selection", nullptr, flags);
  ImGui::PopStyleVar();
  if (!shown) {
    ImGui::End();
    return;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ui::DrawEdge(dl, pos, ImVec2(pos.x + size.x, pos.y + size.y), ui::kEdgePanel);
  const float capRight = pos.x + size.x - 3;
  ui::Caption(dl, ImVec2(pos.x + 3, pos.y + 3), ImVec2(capRight, pos.y + 3 + ui::sc(20)), T("defect.sel.title"), true);
  ImGui::SetCursorScreenPos(ImVec2(capRight - ui::sc(18), pos.y + 6));
  if (ui::ButtonSized("x", "sel-close", ImVec2(ui::sc(16), ui::sc(14)), true)) {
    clearSelection();
    ImGui::End();
    return;
  }
  ImGui::SetCursorScreenPos(ImVec2(pos.x + ui::sc(10), pos.y + ui::sc(30)));
  if (ImGui::BeginChild("sel-body", ImVec2(size.x - ui::sc(20), size.y - ui::sc(40)), false)) {
    [&] {
      dimText(T("defect.sel.count", "n", chosen.size()));
      if (renderRev != renderedRev) dimText(T("defect.sel.stale"));
      if (ui::Button(T("defect.sel.hide"), "sel-hide")) applyToSelection(makeWeaker);
      const std::string clearer = T("defect.sel.clear"), del = T("defect.sel.delete"), off = T("defect.sel.deselect");
      ui::WrapSameLine(clearer);
      if (ui::Button(clearer, "sel-clear")) applyToSelection(makeStronger);
      ui::WrapSameLine(del);
      if (ui::Button(del, "sel-delete")) {
        deleteSelected();
        return;
      }
      ui::WrapSameLine(off);
      if (ui::Button(off, "sel-deselect")) {
        clearSelection();
        return;
      }

      // The first selected stroke stands for all of them.
      const core::DefectStroke first = *chosen.front();
      int kind = first.Kind == core::DefectDark ? 1 : 0;
      if (ui::Combo(T("defect.sel.kind"), "sel-kind", kind, texts({"defect.kind.bright", "defect.kind.dark"}))) {
        const core::DefectKind k = kind == 1 ? core::DefectDark : core::DefectBright;
        applyToSelection([k](core::DefectStroke& s) { s.Kind = k; });
      }
      int amp = first.Amplitude;
      if (ui::Combo(T("defect.sel.ampMode"), "sel-ampmode", amp,
                    texts({"defect.amplitude.absolute", "defect.amplitude.relative", "defect.amplitude.target"}))) {
        const auto m = static_cast<core::DefectAmplitude>(amp);
        applyToSelection([m](core::DefectStroke& s) { setAmplitudeMode(s, m); });
      }
      double v = 0;
      switch (first.Amplitude) {
        case core::AmplitudeRelative:
          v = first.RelativePct;
          if (ui::SliderF64(T("defect.sel.value.pct"), "sel-value-pct", v, kMinPct, kMaxPct, "%.0f"))
            applyToSelection([v](core::DefectStroke& s) { s.RelativePct = v; });
          break;
        case core::AmplitudeTarget:
          v = first.TargetGv;
          if (ui::SliderF64(T("defect.sel.value.target"), "sel-value-target", v, 0, 255, "%.0f"))
            applyToSelection([v](core::DefectStroke& s) {
              s.TargetGv = v;
              s.HasTarget = true;
            });
          break;
        default:
          v = first.DeltaGv;
          if (ui::SliderF64(T("defect.sel.value.delta"), "sel-value-delta", v, kMinDelta, kMaxDelta, "%.0f"))
            applyToSelection([v](core::DefectStroke& s) { s.DeltaGv = v; });
          break;
      }
      double r = first.Radius;
      if (ui::SliderF64(T("defect.sel.radius"), "sel-radius", r, kMinRadius, kMaxRadius, "%.1f"))
        applyToSelection([r](core::DefectStroke& s) {
          if (sized(s)) s.Radius = r;
        });
      double soft = first.Softness;
      if (ui::SliderF64(T("defect.sel.softness"), "sel-softness", soft, 0, 1, "%.2f"))
        applyToSelection([soft](core::DefectStroke& s) { s.Softness = soft; });
      double grain = first.Grain;
      if (ui::SliderF64(T("defect.sel.grain"), "sel-grain", grain, 0, 1, "%.2f"))
        applyToSelection([grain](core::DefectStroke& s) { s.Grain = grain; });
      int prof = first.Profile;
      if (ui::Combo(T("defect.sel.profile"), "sel-profile", prof,
                    texts({"defect.profile.linear", "defect.profile.gaussian"}))) {
        const auto pr = static_cast<core::DefectProfile>(prof);
        applyToSelection([pr](core::DefectStroke& s) { s.Profile = pr; });
      }
      auto entryOf = [this](const std::shared_ptr<core::DefectStroke>& s) {
        return std::find_if(strokes.begin(), strokes.end(), [&](const strokeEntry& e) { return e.gv == s; });
      };
      bool on = entryOf(chosen.front())->enabled;
      if (ui::Check(T("defect.sel.enabled"), "sel-enabled", on)) {
        for (const auto& s : chosen)
          if (auto it = entryOf(s); it != strokes.end()) it->enabled = on;
        ++renderRev;
        requestRun();
      }
    }();
  }
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace quev::app::defect
