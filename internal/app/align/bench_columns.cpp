// The bench's left and right columns: thin drawing over the page's fields; the left column
// gathers its edits and asks for one run after its last section.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "app/align/align_panel.hpp"
#include "app/app.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/labels.hpp"
#include "ui/plots.hpp"
#include "ui/widgets.hpp"

namespace quev::app::align {
namespace {

constexpr float kHeatmapMaxSide = 320;  // screen pixels
constexpr float kWorstZoom = 4;
constexpr int64_t kPyramids[] = {1, 2, 4, 8};

std::vector<std::string> texts(std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* k : keys) out.push_back(T(k));
  return out;
}

}  // namespace

std::string roiListText(const core::AlignRoi& r) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "%s  x%.0f y%.0f w%.0f h%.0f", r.Name.c_str(), r.X, r.Y, r.W, r.H);
  return buf;
}

std::string occlusionListText(const core::Occlusion& o) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "x%.0f y%.0f w%.0f h%.0f v%.0f", o.X, o.Y, o.W, o.H, o.Value);
  return buf;
}

int scaleItem(int scale) { return scale == 1 ? 0 : scale == 4 ? 2 : 1; }

int scaleOfItem(int item) { return item == 0 ? 1 : item == 2 ? 4 : 2; }

int64_t pyramidOfItem(int item) { return kPyramids[std::clamp(item, 0, 3)]; }

int pyramidItem(int64_t factor) {
  const auto at = std::find(std::begin(kPyramids), std::end(kPyramids), factor);
  return at == std::end(kPyramids) ? 2 : static_cast<int>(at - std::begin(kPyramids));
}

bool AlignPanel::drawSourceSection() {
  if (!ui::Section(T("align.section.source"), "align-src")) return false;
  bool edit = false;
  int src = source == "light" ? 1 : 0;
  if (ui::Combo(T("align.section.source"), "align-source", src, texts({"align.source.median", "align.source.light"}))) {
    source = src == 1 ? "light" : "median";
    edit = true;
  }
  int tp = tplSource == "image" ? 1 : 0;
  if (ui::Combo(T("align.template"), "align-template", tp, texts({"align.template.design", "align.template.image"}))) {
    tplSource = tp == 1 ? "image" : "design";
    edit = true;
  }
  drawTemplateNote();
  static const std::array<std::string, 3> scales = {"1/1", "1/2", "1/4"};
  int sc = scaleItem(scale);
  if (ui::Combo(T("align.workScale"), "align-scale", sc, scales)) {
    scale = scaleOfItem(sc);
    edit = true;
  }
  return edit;
}

void AlignPanel::drawTemplateNote() {
  if (tplSource == "image") {
    ui::Note(T("align.template.imageNote"));
    return;
  }
  ui::Note(T("align.template.designNote"));
  if (!design || !tpl || design->img != tpl) return;
  if (designInfo.Registered) {
    const core::AlignPose pose = core::FitPose(tpl->Width, tpl->Height, designInfo.Fit);
    const double s = lastScale != 0 ? lastScale : scale;
    ui::Note(T("align.template.registered", "dx", ui::F(1, pose.ShiftX * s), "dy", ui::F(1, pose.ShiftY * s), "deg",
               ui::F(2, pose.ThetaDeg)));
  } else {
    ui::Note(T("align.template.unregistered"));
  }
}

bool AlignPanel::drawMisalignSection() {
  if (!ui::Section(T("align.section.misalign"), "align-misalign")) return false;
  bool edit = drawPresetButtons();
  edit |= ui::SliderF64(T("align.param.tx"), "align-tx", params.Tx, -300, 300, "%.0f");
  edit |= ui::SliderF64(T("align.param.ty"), "align-ty", params.Ty, -300, 300, "%.0f");
  edit |= ui::SliderF64(T("align.param.theta"), "align-theta", params.ThetaDeg, -5, 5, "%.2f");
  edit |= ui::SliderF64(T("align.param.scale"), "align-scale-p", params.Scale, 0.95, 1.05, "%.3f");
  if (ui::Button(T("align.resetAll"), "align-reset")) {
    resetAll();
    edit = true;
  }
  return edit;
}

void AlignPanel::resetAll() {
  params = core::WarpParams{};
  occs.clear();
  dirty = true;
}

bool AlignPanel::drawLiftSection() {
  if (!ui::Section(T("align.section.lift"), "align-lift")) return false;
  bool edit = ui::SliderF64(T("align.param.tiltX"), "align-tiltx", params.TiltX, -0.1, 0.1, "%.4f");
  edit |= ui::SliderF64(T("align.param.tiltY"), "align-tilty", params.TiltY, -0.1, 0.1, "%.4f");
  edit |= ui::SliderF64(T("align.param.bendAmplitude"), "align-benda", params.BendAmplitude, -30, 30, "%.1f");
  edit |= ui::SliderF64(T("align.param.bendWavelength"), "align-bendw", params.BendWavelength, 200, 6000, "%.0f");
  edit |= ui::SliderF64(T("align.param.shearX"), "align-shearx", params.ShearX, -0.05, 0.05, "%.3f");
  edit |= ui::SliderF64(T("align.param.shearY"), "align-sheary", params.ShearY, -0.05, 0.05, "%.3f");
  return edit;
}

bool AlignPanel::drawPhotoSection() {
  if (!ui::SectionClosed(T("align.section.photo"), "align-photo")) return false;
  bool edit = ui::SliderF64(T("align.param.blurSigma"), "align-blur", params.BlurSigma, 0, 6, "%.1f");
  edit |= ui::SliderF64(T("align.param.noiseSigma"), "align-noise", params.NoiseSigma, 0, 40, "%.1f");
  edit |= ui::SliderF64(T("align.param.gain"), "align-gain", params.Gain, 0.3, 2, "%.2f");
  edit |= ui::SliderF64(T("align.param.offset"), "align-offset", params.Offset, -80, 80, "%.0f");
  edit |= ui::SliderF64(T("align.param.gradient"), "align-grad", params.Gradient, -0.8, 0.8, "%.2f");
  return edit;
}

bool AlignPanel::drawOcclusionSection() {
  if (!ui::Section(T("align.section.occlusion"), "align-occ")) return false;
  if (ui::ToolButton(T("align.occlusion.draw"), "align-occ-draw", tool == kToolOcclusion)) {
    tool = kToolOcclusion;
    a.SetHint(T("align.occlusion.hint"));
  }
  ui::SliderF64(T("align.occlusion.fill"), "align-occ-fill", occValue, 0, 255, "%.0f");
  if (occs.empty()) {
    ui::Note(T("align.occlusion.empty"));
    return false;
  }
  int drop = -1;
  for (size_t i = 0; i < occs.size(); ++i) {
    const core::Occlusion& o = occs[i];
    ImGui::PushID(static_cast<int>(i));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(occlusionListText(o).c_str());
    ImGui::SameLine();
    if (ui::Button(T("align.occlusion.delete"), "align-occ-del")) drop = static_cast<int>(i);
    ImGui::PopID();
  }
  if (drop < 0) return false;
  occs.erase(occs.begin() + drop);
  return true;
}

bool AlignPanel::drawMatchSection() {
  if (!ui::Section(T("align.section.match"), "align-match")) return false;
  bool edit = ui::SliderF64(T("align.match.searchRadius"), "align-search", config.SearchRadius, 10, 400, "%.0f");
  int py = pyramidItem(config.PyramidFactor);
  if (ui::Combo(
          T("align.match.pyramid"), "align-pyramid", py,
          texts({"align.match.pyramid1", "align.match.pyramid2", "align.match.pyramid4", "align.match.pyramid8"}))) {
    config.PyramidFactor = pyramidOfItem(py);
    edit = true;
  }
  edit |= ui::SliderF64(T("align.match.minNcc"), "align-minncc", config.MinNcc, 0, 1, "%.2f");
  edit |= ui::SliderF64(T("align.match.minUniqueness"), "align-minuniq", config.MinUniqueness, 0, 1, "%.2f");
  edit |= ui::SliderF64(T("align.match.minOverlap"), "align-minoverlap", config.MinOverlap, 0.5, 1, "%.2f");
  edit |= ui::SliderF64(T("align.match.ransac"), "align-ransac", config.RansacThresholdPx, 0.5, 20, "%.1f");
  edit |= ui::SliderF64(T("align.match.okResidual"), "align-okres", config.OkResidualPx, 0.1, 10, "%.1f");
  edit |= ui::SliderF64(T("align.match.ngResidual"), "align-ngres", config.NgResidualPx, 0.1, 20, "%.1f");
  ui::Note(T("align.match.minOverlapNote"));
  if (const std::string w = slowWarning(); !w.empty()) ui::Warn(w);
  return edit;
}

std::string AlignPanel::slowWarning() const {
  const double sec = costSeconds();
  return sec >= kSlowRunSeconds ? T("align.match.slow", "sec", ui::F(0, sec)) : std::string();
}

bool AlignPanel::drawRoiSection() {
  if (!ui::Section(T("align.section.roi"), "align-roi")) return false;
  bool edit = false;
  if (ui::Button(T("align.roi.restore"), "align-roi-restore")) {
    rois = a.Scene ? cloneRois(a.Scene->MachineRois) : std::vector<core::AlignRoi>{};
    selected = -1;
    edit = true;
  }
  const std::string newText = T("align.roi.new"), selText = T("align.roi.select");
  ui::WrapSameLine(newText);
  if (ui::ToolButton(newText, "align-roi-new", tool == kToolRoi)) {
    tool = kToolRoi;
    a.SetHint(T("align.roi.newHint"));
  }
  ui::WrapSameLine(selText);
  if (ui::ToolButton(selText, "align-roi-select", tool == kToolSelect)) {
    tool = kToolSelect;
    a.SetHint(T("align.roi.selectHint"));
  }
  if (rois.empty()) {
    ui::Note(T("align.roi.empty"));
  } else {
    int drop = -1;
    for (size_t i = 0; i < rois.size(); ++i) {
      const core::AlignRoi& r = rois[i];
      ImGui::PushID(static_cast<int>(i));
      const std::string line = roiListText(r);
      const std::string del = T("align.occlusion.delete");
      if (ImGui::Selectable(line.c_str(), static_cast<int>(i) == selected, 0,
                            ImVec2(std::max(1.0f, ImGui::GetContentRegionAvail().x - ui::ButtonWidth(del) -
                                                      ImGui::GetStyle().ItemSpacing.x),
                                   0))) {
        selected = static_cast<int>(i);
        a.Viewer->CenterOn((r.X + r.W / 2) / scale, (r.Y + r.H / 2) / scale);
      }
      ImGui::SameLine();
      if (ui::Button(del, "align-roi-del")) drop = static_cast<int>(i);
      ImGui::PopID();
    }
    if (drop >= 0) {
      rois.erase(rois.begin() + drop);
      if (selected >= static_cast<int>(rois.size())) selected = -1;
      edit = true;
    }
  }
  // Not while a slider or field holds the keyboard: the key belongs to that widget then.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), true) && !ImGui::IsAnyItemActive())
    edit |= deleteSelected();
  return edit;
}

void AlignPanel::drawActionSection() {
  if (!ui::Section(T("align.section.action"), "align-action")) return;
  settingsEdit_ |= ui::Check(T("align.action.autoRun"), "align-autorun", autoRun);
  if (ui::Button(T("align.action.run"), "align-run")) requestRun(true);
  const std::string gen = T("align.action.generate");
  ui::WrapSameLine(gen);
  if (ui::Button(gen, "align-gen")) {
    dirty = true;
    requestRun(true);
  }
  std::vector<std::string> items;
  for (std::string_view k : kViewKinds) items.push_back(T("align.view." + std::string(k)));
  const auto at = std::find(std::begin(kViewKinds), std::end(kViewKinds), viewKind);
  int idx = at == std::end(kViewKinds) ? 0 : static_cast<int>(at - std::begin(kViewKinds));
  if (ui::Combo(T("align.view"), "align-viewkind", idx, items)) chooseView(std::string(kViewKinds[idx]));
  if (!isAlignedKind(viewKind)) return;
  if (const alignedRef now = alignedNow()) {
    ui::Note(T("align.view.alignedNote"));
    if (now->check.Windows > 0 && ui::Button(T("align.view.gotoWorst"), "align-goto-worst"))
      a.Viewer->ZoomOn(now->check.Worst.X, now->check.Worst.Y, kWorstZoom);
  } else {
    ui::Warn(T("align.view.noFit"));
  }
}

void AlignPanel::chooseView(std::string kind) {
  viewKind = std::move(kind);
  showCurrent();
}

void AlignPanel::DrawLeft() {
  settingsEdit_ = false;
  bool edit = drawSourceSection();
  edit |= drawMisalignSection();
  edit |= drawLiftSection();
  edit |= drawPhotoSection();
  edit |= drawOcclusionSection();
  settingsEdit_ |= drawMatchSection();
  edit |= drawRoiSection();
  drawActionSection();
  if (edit) dirty = true;
  if ((edit || settingsEdit_) && autoRun) requestRun(false);
}

void AlignPanel::DrawRight() {
  if (ui::Section(T("align.section.verdict"), "align-verdict")) drawVerdict();
  if (ui::Section(T("align.section.roiResult"), "align-roires")) drawRoiResults();
  if (ui::Section(T("align.section.ncc"), "align-ncc")) {
    if (heat) {
      ui::Heatmap("align", heat.get(), std::min(ImGui::GetContentRegionAvail().x, kHeatmapMaxSide));
    } else {
      ui::Note(T("align.result.empty"));
    }
  }
}

}  // namespace quev::app::align
