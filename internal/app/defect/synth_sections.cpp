// The synthesis sections of the defect page: brush and stroke list, frame tool, colour,
// amplitude, edge profile, random batch and imaging noise.
#include "app/defect/synth_sections.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/defect/stroke_labels.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

struct toolChoice {
  const char* key;
  const char* id;
  defectTool tool;
};
constexpr toolChoice kBrushTools[] = {
    {"defect.tool.brightSpot", "defect-bright-spot", toolBrightSpot},
    {"defect.tool.darkSpot", "defect-dark-spot", toolDarkSpot},
    {"defect.tool.brightLine", "defect-bright-line", toolBrightLine},
    {"defect.tool.darkLine", "defect-dark-line", toolDarkLine},
    {"defect.tool.brightRect", "defect-bright-rect", toolBrightRect},
    {"defect.tool.darkRect", "defect-dark-rect", toolDarkRect},
    {"defect.tool.foreign", "defect-foreign", toolForeign},
    {"defect.tool.contamination", "defect-contamination", toolContamination},
};

struct frameChoice {
  const char* key;
  const char* id;
  const char* hint;
  ui::FrameKind kind;
};
constexpr frameChoice kFrames[] = {
    {"defect.frame.rect", "defect-frame-rect", "defect.frame.hint.rect", ui::FrameRect},
    {"defect.frame.ellipse", "defect-frame-ellipse", "defect.frame.hint.ellipse", ui::FrameEllipse},
    {"defect.frame.pen", "defect-frame-pen", "defect.frame.hint.pen", ui::FramePolygon},
};

struct colorPreset {
  const char* key;
  std::array<double, 3> rgb;
};
constexpr colorPreset kPresets[] = {
    {"defect.color.preset.red", {1, 0, 0}},   {"defect.color.preset.green", {0, 1, 0}},
    {"defect.color.preset.blue", {0, 0, 1}},  {"defect.color.preset.white", {1, 1, 1}},
    {"defect.color.preset.yellow", {1, 1, 0}}, {"defect.color.preset.cyan", {0, 1, 1}},
    {"defect.color.preset.magenta", {1, 0, 1}},
};

// Values of the foreign-material items (metal, sr, open) and of the batch's material items.
constexpr uint8_t kForeignValues[] = {3, 1, 2};
constexpr int kRandomMaterialValues[] = {-1, 3, 1, 2, 0};
constexpr float kSwatchWidth = 56;

std::vector<std::string> texts(std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* k : keys) out.push_back(T(k));
  return out;
}

bool drawStrokeList(DefectPanel& p) {
  bool run = false;
  if (p.strokes.empty()) ui::Note(T("defect.brush.empty"));
  std::optional<size_t> remove;
  const std::string del = T("defect.brush.delete");
  for (size_t i = 0; i < p.strokes.size(); ++i) {
    strokeEntry& e = p.strokes[i];
    ImGui::PushID(static_cast<int>(i));
    if (ui::Check("", "defect-stroke-on", e.enabled)) {
      ++p.renderRev;
      run = true;
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(strokeRow(p, e).c_str());
    ImGui::SameLine();
    // Of several presses in one frame the last counts.
    if (ui::Button(del, "defect-stroke-delete")) remove = i;
    ImGui::PopID();
  }
  if (remove) run = deleteStroke(p, *remove) || run;
  if (ui::Button(T("defect.brush.undo"), "defect-undo")) run = undoStroke(p) || run;
  const std::string clear = T("defect.brush.clear");
  ImGui::SameLine();
  if (ui::Button(clear, "defect-clear")) run = clearStrokes(p) || run;
  return run;
}

bool drawBrush(DefectPanel& p) {
  if (!ui::Section(T("defect.section.brush"), "defect-sec-brush")) return false;
  bool first = true;
  for (const toolChoice& c : kBrushTools) {
    const std::string caption = T(c.key);
    if (!first) ui::WrapSameLine(caption);
    first = false;
    if (ui::ToolButton(caption, c.id, p.tool == c.tool)) {
      p.tool = c.tool;
      p.a.SetHint(T("defect.tool.hint", "name", caption));
    }
  }
  ui::SliderF64(T("defect.brush.radius"), "defect-radius", p.radius, 0.5, 40, "%.1f");
  ui::SliderF64(T("defect.brush.softness"), "defect-softness", p.softness, 0, 1, "%.2f");
  int item = foreignItem(p.foreignMaterial);
  const auto materials = texts({"defect.brush.foreignMetal", "defect.brush.foreignSr", "defect.brush.foreignOpen"});
  if (ui::ComboPick(T("defect.tool.foreign"), "defect-foreign-material", item, materials))
    p.foreignMaterial = foreignMaterialOf(item);
  ui::SliderF64(T("defect.brush.contaminationFactor"), "defect-contamination-factor", p.contaminationFact, 0.2, 3,
                "%.2f");
  return drawStrokeList(p);
}

void drawFrameSection(DefectPanel& p) {
  if (!ui::Section(T("defect.section.frame"), "defect-sec-frame")) return;
  bool first = true;
  for (const frameChoice& c : kFrames) {
    const std::string caption = T(c.key);
    if (!first) ui::WrapSameLine(caption);
    first = false;
    if (ui::ToolButton(caption, c.id, p.tool == toolFrame && p.frame.Kind() == c.kind)) chooseFrame(p, c.kind);
  }
  int kind = p.frameKind == core::DefectDark ? 1 : 0;
  if (ui::Combo(T("defect.frame.kind"), "defect-frame-kind", kind, texts({"defect.kind.bright", "defect.kind.dark"})))
    p.frameKind = kind == 1 ? core::DefectDark : core::DefectBright;
  ui::Note(T("defect.frame.note"));
}

void drawColorSection(DefectPanel& p) {
  if (!ui::Section(T("defect.section.color"), "defect-sec-color")) return;
  ui::Check(T("defect.color.enable"), "defect-color-on", p.useColor);
  if (p.useColor) {
    ui::SliderF64(T("defect.color.r"), "defect-color-r", p.color[0], 0, 1, "%.2f");
    ui::SliderF64(T("defect.color.g"), "defect-color-g", p.color[1], 0, 1, "%.2f");
    ui::SliderF64(T("defect.color.b"), "defect-color-b", p.color[2], 0, 1, "%.2f");
    bool first = true;
    for (const colorPreset& c : kPresets) {
      const std::string caption = T(c.key);
      if (!first) ui::WrapSameLine(caption);
      first = false;
      if (ui::Button(caption, c.key)) p.color = c.rgb;
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end(at.x + ui::sc(kSwatchWidth), at.y + ImGui::GetFrameHeight());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ui::FillRect(dl, at, end, swatchColor(p.color));
    ui::DrawEdge(dl, at, end, ui::kEdgeSunken);
    ImGui::Dummy(ImVec2(end.x - at.x, end.y - at.y));
    ui::Note(T("defect.color.weights", "r", ui::F(2, p.color[0]), "g", ui::F(2, p.color[1]), "b",
               ui::F(2, p.color[2])));
  }
  ui::Note(T("defect.color.note"));
}

void drawAmplitudeSection(DefectPanel& p) {
  const std::string caption = T("defect.section.amplitude");
  if (!ui::Section(caption, "defect-sec-amplitude")) return;
  int mode = p.amplitude;
  const auto modes = texts({"defect.amplitude.absolute", "defect.amplitude.relative", "defect.amplitude.target"});
  if (ui::Combo(caption, "defect-amplitude", mode, modes)) p.amplitude = static_cast<core::DefectAmplitude>(mode);
  switch (p.amplitude) {
    case core::AmplitudeRelative:
      ui::SliderF64(T("defect.brush.relativePct"), "defect-relative-pct", p.relativePct, 1, 300, "%.0f");
      break;
    case core::AmplitudeTarget:
      ui::SliderF64(T("defect.brush.targetBright"), "defect-target-bright", p.targetBright, 0, 255, "%.0f");
      ui::SliderF64(T("defect.brush.targetDark"), "defect-target-dark", p.targetDark, 0, 255, "%.0f");
      break;
    default:
      ui::SliderF64(T("defect.brush.deltaGv"), "defect-delta-gv", p.deltaGv, 1, 255, "%.0f");
      break;
  }
}

void drawProfileSection(DefectPanel& p) {
  const std::string caption = T("defect.section.profile");
  if (!ui::Section(caption, "defect-sec-profile")) return;
  int prof = p.profile;
  if (ui::Combo(caption, "defect-profile", prof, texts({"defect.profile.linear", "defect.profile.gaussian"})))
    p.profile = static_cast<core::DefectProfile>(prof);
  ui::SliderF64(T("defect.brush.grain"), "defect-grain", p.grain, 0, 1, "%.2f");
}

bool drawRandomSection(DefectPanel& p) {
  if (!ui::SectionClosed(T("defect.section.random"), "defect-sec-random")) return false;
  int count = static_cast<int>(std::clamp<int64_t>(p.randomCount, 1, 200));
  if (ui::SliderInt(T("defect.random.count"), "defect-random-count", count, 1, 200)) p.randomCount = count;
  int seed = static_cast<int>(std::clamp<uint32_t>(p.randomSeed, 1, 9999));
  if (ui::SliderInt(T("defect.random.seed"), "defect-random-seed", seed, 1, 9999))
    p.randomSeed = static_cast<uint32_t>(seed);
  int kind = p.randomKind;
  if (ui::Combo(T("defect.random.kind"), "defect-random-kind", kind,
                texts({"defect.random.kind.bright", "defect.random.kind.dark", "defect.random.kind.mixed"})))
    p.randomKind = static_cast<core::RandomKind>(kind);
  int shape = p.randomShape;
  if (ui::Combo(T("defect.random.shape"), "defect-random-shape", shape,
                texts({"defect.random.shape.spot", "defect.random.shape.line", "defect.random.shape.mixed"})))
    p.randomShape = static_cast<core::RandomShape>(shape);
  ui::SliderF64(T("defect.random.radiusMin"), "defect-random-rmin", p.randomRadiusMin, 0.5, 40, "%.1f");
  ui::SliderF64(T("defect.random.radiusMax"), "defect-random-rmax", p.randomRadiusMax, 0.5, 40, "%.1f");
  ui::SliderF64(T("defect.random.valueMin"), "defect-random-vmin", p.randomValueMin, 1, 300, "%.0f");
  ui::SliderF64(T("defect.random.valueMax"), "defect-random-vmax", p.randomValueMax, 1, 300, "%.0f");
  int mat = randomMaterialItem(p.randomMaterial);
  const std::vector<std::string> mats{T("defect.random.material.all"), "metal", "sr", "open", "base"};
  if (ui::Combo(T("defect.random.material"), "defect-random-material", mat, mats))
    p.randomMaterial = randomMaterialOf(mat);
  if (ui::Button(T("defect.random.generate"), "defect-random-generate")) {
    p.generateRandom(p.randomSeed, p.randomCount);
    return true;
  }
  return false;
}

bool drawNoiseSection(DefectPanel& p) {
  if (!ui::Section(T("defect.section.noise"), "defect-sec-noise")) return false;
  bool changed = ui::SliderF64(T("defect.noise.readSigma"), "defect-noise-read", p.noise.ReadSigma, 0, 20, "%.1f");
  changed = ui::SliderF64(T("defect.noise.shotGain"), "defect-noise-shot", p.noise.ShotGain, 0, 2, "%.2f") || changed;
  int seed = static_cast<int>(std::clamp<uint32_t>(p.noise.Seed, 1, 9999));
  if (ui::SliderInt(T("defect.noise.seed"), "defect-noise-seed", seed, 1, 9999)) {
    p.noise.Seed = static_cast<uint32_t>(seed);
    changed = true;
  }
  ui::Note(T("defect.noise.note"));
  if (changed) ++p.renderRev;
  return changed;
}

}  // namespace

bool undoStroke(DefectPanel& p) {
  if (p.strokes.empty()) return false;
  p.strokes.pop_back();
  ++p.renderRev;
  return true;
}

bool clearStrokes(DefectPanel& p) {
  // Also on an empty list: a run is what the button promises.
  p.strokes.clear();
  ++p.renderRev;
  return true;
}

bool deleteStroke(DefectPanel& p, size_t i) {
  if (i >= p.strokes.size()) return false;
  p.strokes.erase(p.strokes.begin() + static_cast<std::ptrdiff_t>(i));
  ++p.renderRev;
  return true;
}

std::string strokeRow(const DefectPanel& p, const strokeEntry& e) {
  const std::string label = entryLabel(e);
  return e.gv && p.sel.set.contains(e.gv) ? "● " + label : label;
}

void chooseFrame(DefectPanel& p, ui::FrameKind kind) {
  p.frame = ui::NewFrameTool(kind);
  p.tool = toolFrame;
  const frameChoice* c = std::find_if(std::begin(kFrames), std::end(kFrames), [kind](const frameChoice& f) { return f.kind == kind; });
  p.a.SetHint(c != std::end(kFrames) ? T(c->hint) : std::string());
}

int foreignItem(uint8_t material) { return material == 1 ? 1 : material == 2 ? 2 : 0; }

uint8_t foreignMaterialOf(int item) { return kForeignValues[std::clamp(item, 0, 2)]; }

int randomMaterialItem(int value) {
  for (int i = 0; i < 5; ++i)
    if (kRandomMaterialValues[i] == value) return i;
  return 0;
}

int randomMaterialOf(int item) { return kRandomMaterialValues[std::clamp(item, 0, 4)]; }

uint32_t swatchColor(const std::array<double, 3>& c) {
  auto ch = [](double w) -> uint32_t {
    const double v = w * 255 + 0.5;
    return v > 0 ? static_cast<uint32_t>(std::min(v, 255.0)) : 0;
  };
  return 0xff000000u | ch(c[2]) << 16 | ch(c[1]) << 8 | ch(c[0]);
}

bool drawBrushSections(DefectPanel& p) {
  const bool run = drawBrush(p);
  drawFrameSection(p);
  drawColorSection(p);
  drawAmplitudeSection(p);
  drawProfileSection(p);
  return run;
}

bool drawBatchSections(DefectPanel& p) {
  const bool run = drawRandomSection(p);
  return drawNoiseSection(p) || run;
}

}  // namespace quev::app::defect
