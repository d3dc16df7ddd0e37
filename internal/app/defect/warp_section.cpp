// The synthesis page's misalignment section: ten geometry sliders, the presets and the
// drawing lock-out of a warped page.
#include <string>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

// The bend wavelength slider's lower end, and what a shorter stored one becomes.
constexpr double kBendWaveMin = 50;
constexpr double kBendWaveRepair = 1500;

}  // namespace

bool DefectPanel::repairWarp() {
  // Scale 0 renders as 1, so making it 1 changes nothing on the image.
  if (warp.Scale == 0) warp.Scale = 1;
  if (!(warp.BendWavelength < kBendWaveMin)) return false;
  warp.BendWavelength = kBendWaveRepair;
  // Without a bend the wavelength is not rendered; with one, the image had the old wavelength
  // (or, at 0 or below, no bend at all).
  return warp.BendAmplitude != 0;
}

void DefectPanel::lockDrawing() {
  tool = toolSelect;
  SetPaletteTool(ui::PaletteNone);  // also empties the hint
}

bool DefectPanel::drawWarpSection() {
  if (!ui::Section(T("defect.section.warp"), "defect-warp")) return false;
  if (scrollToWarp) {
    scrollToWarp = false;
    ImGui::SetScrollHereY(0);
  }
  const bool wasWarped = warped();
  bool edited = repairWarp();

  struct slider {
    const char* key;
    const char* id;
    double* field;
    double min, max;
    const char* format;
  };
  const slider shift[] = {
      {"align.param.tx", "warp-tx", &warp.Tx, -200, 200, "%.0f"},
      {"align.param.ty", "warp-ty", &warp.Ty, -200, 200, "%.0f"},
      {"align.param.theta", "warp-theta", &warp.ThetaDeg, -15, 15, "%.2f"},
      {"align.param.scale", "warp-scale", &warp.Scale, 0.8, 1.2, "%.3f"},
  };
  const slider lift[] = {
      {"align.param.tiltX", "warp-tiltx", &warp.TiltX, -0.1, 0.1, "%.4f"},
      {"align.param.tiltY", "warp-tilty", &warp.TiltY, -0.1, 0.1, "%.4f"},
      {"align.param.bendAmplitude", "warp-benda", &warp.BendAmplitude, -200, 200, "%.1f"},
      {"align.param.bendWavelength", "warp-bendw", &warp.BendWavelength, kBendWaveMin, 6000, "%.0f"},
      {"align.param.shearX", "warp-shearx", &warp.ShearX, -0.2, 0.2, "%.3f"},
      {"align.param.shearY", "warp-sheary", &warp.ShearY, -0.2, 0.2, "%.3f"},
  };
  auto sliders = [&](std::span<const slider> list) {
    for (const slider& s : list) edited |= ui::SliderF64(T(s.key), s.id, *s.field, s.min, s.max, s.format);
  };
  ui::Note(T("defect.warp.misalign"));
  sliders(shift);
  ui::Note(T("defect.warp.lift"));
  sliders(lift);

  bool first = true;
  for (const warpPreset& pr : warpPresets()) {
    const std::string id(pr.id);
    const std::string label = T("warp.preset." + id);
    if (!first) ui::WrapSameLine(label);
    first = false;
    if (ui::Button(label, "warp-preset-" + id)) {
      copyGeometry(warp, pr.params);
      edited = true;
    }
  }
  const bool nowWarped = warped();
  if (nowWarped) ui::Warn(T("defect.warp.editLocked"));
  ui::Note(T("defect.warp.note"));

  if (!edited) return false;
  ++renderRev;
  // Only the step into a warped page turns the tools off; later edits leave them be.
  if (nowWarped && !wasWarped) lockDrawing();
  return true;
}

}  // namespace quev::app::defect
