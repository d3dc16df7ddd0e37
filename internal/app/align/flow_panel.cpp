// The alignment-box pages' state and operations: picture refresh, box edits, confirm and the
// texts the columns show.
#include "app/align/flow_panel.hpp"

#include <cmath>

#include "app/app.hpp"
#include "app/defect/align_explain.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "core/capture_align.hpp"
#include "ui/labels.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::align {

const char* key(flowView v) {
  switch (v) {
    case flowRaw: return "raw";
    case flowAligned: return "aligned";
    default: return "design";
  }
}

badgeColours stateBadgeColours(int state) {
  switch (state) {
    case defect::alignDone: return {0xff00c000, 0xff000000};
    case defect::alignFailed: return {0xff0000ff, 0xffffffff};
    default: return {0xff00d8ff, 0xff000000};
  }
}

std::string alignStateText(int state) {
  return T(std::string("flow.state.") + defect::key(static_cast<defect::alignState>(state)));
}

AlignFlowPanel::AlignFlowPanel(App& app, bool operatorFace) : a(app), operator_(operatorFace) {}

std::unique_ptr<AlignFlowPanel> newAlignFlowPanel(App& app, bool operatorFace) {
  return std::make_unique<AlignFlowPanel>(app, operatorFace);
}

std::string AlignFlowPanel::Title() { return T(operator_ ? "tab.opAlign" : "tab.roi"); }

defect::DefectPanel* AlignFlowPanel::dp() const { return defect::defectPanelOf(&a); }
AlignFlow* AlignFlowPanel::flow() const { return alignFlow(&a); }
std::vector<core::AlignRoi> AlignFlowPanel::currentRois() const {
  const AlignFlow* f = flow();
  return f ? f->Rois : std::vector<core::AlignRoi>{};
}
defect::alignState AlignFlowPanel::state() const {
  const defect::DefectPanel* d = dp();
  return d ? d->AlignState() : defect::alignOff;
}

void AlignFlowPanel::requestRun() {
  if (auto* d = dp()) d->RequestCapture();
}

void AlignFlowPanel::Activate() {
  active = true;
  editor.Reset();
  if (a.Viewer) a.Viewer->SetDoubleClickFit(true);
  refreshImage(true);
  if (auto* d = dp(); d && !d->Raw()) d->RequestCapture();
}

void AlignFlowPanel::Deactivate() {
  active = false;
  editor.Reset();
  requestedKey = {};  // a view job still running finds nobody to show it to
}

void AlignFlowPanel::ModelLoaded() {
  view = flowDesign;
  editor.Reset();
  shownRaw.reset();
  shownAligned.reset();
  shownScene.reset();
  shownView = -1;
  shownKey = requestedKey = {};
  msg.clear();
  if (active) refreshImage(true);
}

void AlignFlowPanel::Tick() {
  if (active) refreshImage(false);
}

flowView AlignFlowPanel::effectiveView() const {
  const defect::DefectPanel* d = dp();
  switch (view) {
    case flowRaw: return d && d->Raw() ? flowRaw : flowDesign;
    case flowAligned: return d && d->AlignedImage() ? flowAligned : flowDesign;
    default: return flowDesign;
  }
}

AlignFlowPanel::viewKey AlignFlowPanel::currentViewKey() const {
  const defect::DefectPanel* d = dp();
  switch (const flowView eff = effectiveView()) {
    case flowRaw: return {eff, d->Raw()};
    case flowAligned: return {eff, d->AlignedImage()};
    default: return {flowDesign, a.Scene};
  }
}

void AlignFlowPanel::refreshImage(bool force) {
  const auto scene = a.Scene;
  if (!scene) return;
  const viewKey k = currentViewKey();
  if (!force && (k == shownKey || k == requestedKey)) return;
  const defect::DefectPanel* d = dp();
  auto raw = k.view == flowRaw ? d->Raw() : nullptr;
  auto aligned = k.view == flowAligned ? d->AlignedImage() : nullptr;
  requestedKey = k;
  ++packs;
  Work work = [this, k, scene, raw, aligned]() -> ApplyStep {
    int w = int(scene->W), h = int(scene->H);
    ui::RGBABuffer rgba;
    if (raw) {
      w = int(raw->Width);
      h = int(raw->Height);
      rgba = ui::PackGray(*raw);
    } else if (aligned) {
      w = int(aligned->Width);
      h = int(aligned->Height);
      rgba = ui::PackGray(*aligned);
    } else {
      // A map shorter than the scene leaves the missing pixels black.
      rgba = ui::PackMaterial(scene->Material);
      const size_t have = rgba.size();
      rgba.resize(size_t(scene->W) * size_t(scene->H) * 4, 0);
      for (size_t i = have + 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    return [this, k, w, h, scene, raw, aligned, rgba = std::move(rgba)]() mutable {
      // A newer request, another model or a hidden page: this picture is not wanted any more.
      if (!(requestedKey == k) || a.Scene != scene || !active || !a.Viewer) {
        if (requestedKey == k) requestedKey = {};
        ui::PutRGBA(std::move(rgba));
        return;
      }
      a.Viewer->SetImage(w, h, std::move(rgba));
      requestedKey = {};
      shownKey = k;
      shownView = k.view;
      shownRaw = raw;
      shownAligned = aligned;
      shownScene = scene;
    };
  };
  a.Jobs.Run("flow-view", std::move(work));
}

bool AlignFlowPanel::viewAvailable(flowView v) const {
  const defect::DefectPanel* d = dp();
  switch (v) {
    case flowRaw: return d && d->Raw();
    case flowAligned: return state() == defect::alignDone && d && d->AlignedImage();
    default: return true;
  }
}

void AlignFlowPanel::chooseView(flowView v) {
  view = v;
  refreshImage(false);  // the same picture again is not packed again
}

void AlignFlowPanel::Overlay(ui::Overlay& o) {
  const AlignFlow* f = flow();
  editor.Overlay(o, f ? f->Rois : std::vector<core::AlignRoi>{});
}

bool AlignFlowPanel::Pointer(const ui::PointerEvent& ev) {
  AlignFlow* f = flow();
  if (!f || !a.Scene) return false;
  if (ev.Kind != ui::PointerPress && ev.Kind != ui::PointerDrag && ev.Kind != ui::PointerRelease) return false;
  auto res = editor.Pointer(ev, f->Rois, a.Scene->W, a.Scene->H);
  if (res.changed) {
    f->SetRois(res.rois);
    requestRun();
  }
  return res.consumed;
}

std::string AlignFlowPanel::Hover(int x, int y) {
  const auto& s = a.Scene;
  if (!s || x < 0 || y < 0 || x >= s->W || y >= s->H) return {};
  const size_t need = size_t(s->W) * size_t(s->H);
  if (s->Material.size() < need) return {};
  static constexpr const char* kMaterials[] = {"flow.material.base", "flow.material.sr", "flow.material.open",
                                               "flow.material.metal"};
  return T(kMaterials[s->Material[size_t(y) * size_t(s->W) + size_t(x)] % 4]);
}

void AlignFlowPanel::confirm() {
  AlignFlow* f = flow();
  if (!f) return;
  if (!f->Arm()) {
    msg = kMsgNeedTwo;
    return;
  }
  msg.clear();
  requestRun();
}

std::string AlignFlowPanel::reason() const {
  const defect::DefectPanel* d = dp();
  const auto out = d ? d->AlignOutcome() : nullptr;
  if (!out) return {};
  const AlignFlow* f = flow();
  std::string text = defect::explainAlign(out.get(), f ? int(f->Rois.size()) : 0);
  if (!text.empty()) return text;
  if (!out->Report.Reasons.empty()) return out->Report.Reasons.front().Message;
  return out->Err;
}

void AlignFlowPanel::resetBoxes() {
  AlignFlow* f = flow();
  if (!f) return;
  f->ResetRois();
  editor.Reset();
  requestRun();
}

void AlignFlowPanel::deleteSelected() {
  AlignFlow* f = flow();
  if (!f) return;
  auto [rois, deleted] = editor.DeleteSelected(f->Rois);
  if (!deleted) return;  // only the selection was cleared
  f->SetRois(rois);
  requestRun();
}

void AlignFlowPanel::clearBoxes() {
  AlignFlow* f = flow();
  if (!f) return;
  f->SetRois({});
  editor.Reset();
  requestRun();
}

void AlignFlowPanel::cancelTaught() {
  AlignFlow* f = flow();
  if (!f) return;
  f->Disarm();
  requestRun();
}

void AlignFlowPanel::setScale(int n) {
  AlignFlow* f = flow();
  if (!f) return;
  f->SetScale(n);
  requestRun();
}

void AlignFlowPanel::setConfig(const core::AlignConfig& cfg) {
  AlignFlow* f = flow();
  if (!f) return;
  f->SetConfig(cfg);
  requestRun();
}

stepLine AlignFlowPanel::operatorStep() const {
  switch (state()) {
    case defect::alignWorking: return {T("opAlign.step.working"), false};
    case defect::alignDone: return {T("opAlign.step.done"), false};
    case defect::alignFailed: return {T("opAlign.step.failed", "reason", reason()), true};
    default: return {T("opAlign.step.off"), false};
  }
}

std::vector<bigButton> AlignFlowPanel::operatorButtons() const {
  const defect::alignState st = state();
  std::vector<bigButton> out = {
      {"opAlign.confirm", "op-align-confirm", st != defect::alignWorking},
      {"opAlign.reset", "op-align-reset", true},
      {"opAlign.delete", "op-align-delete", editor.HasSelection(currentRois())},
  };
  if (st == defect::alignDone) out.push_back({"opAlign.toGolden", "op-align-to-golden", true});
  return out;
}

void AlignFlowPanel::pressButton(std::string_view id) {
  if (id == "op-align-confirm") confirm();
  if (id == "op-align-reset") resetBoxes();
  if (id == "op-align-delete") deleteSelected();
  if (id == "op-align-to-golden") a.ShowPage("golden");
}

std::vector<std::pair<std::string, std::string>> AlignFlowPanel::infoRows() const {
  const defect::DefectPanel* d = dp();
  const auto out = d ? d->AlignOutcome() : nullptr;
  if (!out) return {};
  const AlignFlow* f = flow();
  const int s = f ? f->Scale : 1;
  const auto& rep = out->Report;
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back(T("roi.info.elapsed"), ui::F(1, out->ElapsedMs));
  if (rep.Fit) {
    const core::Similarity fit = core::FitToFullRes(s, *rep.Fit);
    rows.emplace_back(T("roi.info.fitTx"), ui::F(2, fit.Tx));
    rows.emplace_back(T("roi.info.fitTy"), ui::F(2, fit.Ty));
    rows.emplace_back(T("roi.info.rot"), ui::F(3, fit.ThetaDeg));
    rows.emplace_back(T("roi.info.scale"), ui::F(4, fit.Scale));
  } else {
    for (const char* k : {"roi.info.fitTx", "roi.info.fitTy", "roi.info.rot", "roi.info.scale"})
      rows.emplace_back(T(k), T("roi.none"));
  }
  rows.emplace_back(T("roi.info.meanNcc"), ui::F(3, rep.MeanNcc));
  rows.emplace_back(T("roi.info.residual"), ui::F(3, s * rep.ResidualRms));
  return rows;
}

std::string AlignFlowPanel::matchCell(int row, int col) const {
  const defect::DefectPanel* d = dp();
  const auto out = d ? d->AlignOutcome() : nullptr;
  if (!out || row < 0 || size_t(row) >= out->Report.Matches.size()) return {};
  const auto& m = out->Report.Matches[size_t(row)];
  const AlignFlow* f = flow();
  const int s = f ? f->Scale : 1;
  switch (col) {
    case 0: return m.Name;
    case 1: return ui::F(2, m.Ncc);
    case 2: return ui::F(2, m.Uniqueness);
    case 3: return T(m.Located ? "roi.yes" : "roi.no");
    case 4:
      if (!m.Found) return T("roi.none");
      return ui::F(2, s * std::hypot(m.Found->X - m.Expected.X, m.Found->Y - m.Expected.Y));
    default: return {};
  }
}

}  // namespace quev::app::align
