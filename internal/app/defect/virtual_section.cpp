// The synthesis page's virtual product section: product variation, automatic tiny defects and
// the stroke outlines switch.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

// Successive "New board" presses walk a fixed sequence of seeds in 1..kSeedMax.
constexpr int64_t kBoardStep = 7919;
constexpr int64_t kBoardSeedMul = 31;
constexpr int64_t kSeedMax = 9999;

// A stored value as the integer slider's start; out-of-range values only clamp once moved.
int sliderValue(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

void DefectPanel::newBoard() {
  // A restored count is taken as it is; only its overflow is held off.
  if (productDraw < INT_MAX) ++productDraw;
  int64_t v = (int64_t{productDraw} * kBoardStep + int64_t{productOpts.Seed} * kBoardSeedMul) % kSeedMax;
  if (v < 0) v += kSeedMax;
  productOpts.Seed = static_cast<uint32_t>(v + 1);
}

void DefectPanel::resetProduct() {
  productOpts = core::DefaultProductOptions();
  productLenScale = 1;
}

void DefectPanel::scaleProductLengths() {
  const core::ProductOptions def = core::DefaultProductOptions();
  for (size_t m = 0; m < productOpts.Materials.size(); ++m)
    productOpts.Materials[m].Length = def.Materials[m].Length * productLenScale;
}

bool DefectPanel::drawVirtualSection() {
  if (!ui::Section(T("defect.section.virtual"), "defect-virtual")) return false;
  bool apply = false, changed = false;
  ui::Note(T("defect.virtual.note"));
  apply |= ui::Check(T("defect.virtual.enable"), "virt-enable", productOpts.Enabled);
  apply |= ui::SliderF64(T("defect.virtual.strength"), "virt-strength", productOpts.Strength, 0, 3, "%.2f");
  int seed = sliderValue(productOpts.Seed);
  if (ui::SliderInt(T("defect.virtual.seed"), "virt-seed", seed, 1, static_cast<int>(kSeedMax))) {
    productOpts.Seed = static_cast<uint32_t>(seed);
    apply = true;
  }
  if (ui::SliderF64(T("defect.virtual.length"), "virt-length", productLenScale, 0.25, 4, "%.2f")) {
    scaleProductLengths();
    apply = true;
  }
  const std::string newLabel = T("defect.virtual.newBoard"), resetLabel = T("defect.virtual.reset");
  if (ui::Button(newLabel, "virt-newboard")) {
    newBoard();
    apply = true;
  }
  ui::WrapSameLine(resetLabel);
  if (ui::Button(resetLabel, "virt-reset")) {
    resetProduct();
    apply = true;
  }

  int count = sliderValue(autoCount);
  if (ui::SliderInt(T("defect.virtual.autoCount"), "virt-autocount", count, 0, 50)) autoCount = count;
  int autoS = sliderValue(autoSeed);
  if (ui::SliderInt(T("defect.virtual.autoSeed"), "virt-autoseed", autoS, 1, static_cast<int>(kSeedMax)))
    autoSeed = static_cast<uint32_t>(autoS);
  const std::string regenLabel = T("defect.virtual.autoRegen"), removeLabel = T("defect.virtual.autoRemove");
  if (ui::Button(regenLabel, "virt-autoregen")) {
    addAutoDefects();
    changed = true;
  }
  ui::WrapSameLine(removeLabel);
  if (ui::Button(removeLabel, "virt-autoremove")) {
    removeAutoDefects();
    changed = true;
  }
  // Outlines are an overlay matter: no new render.
  ui::Check(T("defect.virtual.marks"), "virt-marks", showMarks);
  ui::Note(T("defect.virtual.autoNote"));

  // One light-scene rebuild per frame, however many controls moved.
  if (apply) a.ApplyProduct(productOpts);
  return apply || changed;
}

}  // namespace quev::app::defect
