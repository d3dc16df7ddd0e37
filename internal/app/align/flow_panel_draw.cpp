// The alignment-box pages' columns: the operator's steps and large buttons, the administrator's
// sections and report, and the state badge.
#include <algorithm>
#include <array>

#include "app/align/flow_panel.hpp"
#include "app/app.hpp"
#include "app/defect/align_explain.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/badge.hpp"
#include "ui/primitives.hpp"
#include "ui/tables.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::align {
namespace {

constexpr float kBadgeHeight = 36;   // u
constexpr float kBigButtonMin = 120;  // u
constexpr float kBigButtonHeight = 44;  // u
constexpr float kMinTableHeight = 120;  // u

}  // namespace

void drawBigBadge(int state) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 1.0f), ui::sc(kBadgeHeight));
  const ImVec2 max(min.x + size.x, min.y + size.y);
  const badgeColours c = stateBadgeColours(state);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ui::FillRect(dl, min, max, c.fill);
  ui::DrawEdge(dl, min, max, ui::kEdgeSunken);
  ui::TextCenteredIn(dl, min, max, alignStateText(state), c.text);
  ImGui::Dummy(size);
}

void AlignFlowPanel::DrawLeft() {
  if (operator_)
    drawOperatorLeft();
  else
    drawAdminLeft();
}

void AlignFlowPanel::DrawRight() {
  if (operator_)
    drawOperatorRight();
  else
    drawAdminRight();
}

// Over the viewer only, so that Delete in a text field or elsewhere never removes a box.
void AlignFlowPanel::deleteKey() {
  if (a.Viewer && a.Viewer->Hovered() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), true))
    deleteSelected();
}

void AlignFlowPanel::drawOperatorLeft() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("opAlign.title").c_str());
  ImGui::Separator();

  const stepLine step = operatorStep();
  if (step.warn)
    ui::Warn(step.text);
  else
    ui::Note(step.text);
  drawBigBadge(state());

  const ImVec2 big(std::max(ImGui::GetContentRegionAvail().x, ui::sc(kBigButtonMin)), ui::sc(kBigButtonHeight));
  for (const bigButton& b : operatorButtons()) {
    if (ui::ButtonSized(T(b.key), b.id, big, b.enabled)) pressButton(b.id);
    if (std::string_view(b.id) == "op-align-confirm" && msg == kMsgNeedTwo) ui::Warn(T("opAlign.needTwo"));
  }

  ImGui::Separator();
  ImGui::TextUnformatted(T("flow.viewLabel").c_str());
  bool first = true;
  for (flowView v : flowViews) {
    const std::string caption = T(std::string("flow.view.") + key(v));
    if (!first) ui::WrapSameLine(caption);
    first = false;
    if (ui::ToolButton(caption, std::string("flow-view-") + key(v), shownView == v) && viewAvailable(v)) chooseView(v);
  }
  deleteKey();
}

void AlignFlowPanel::drawOperatorRight() {
  for (const char* k : {"opAlign.help.1", "opAlign.help.2", "opAlign.help.3", "opAlign.help.4"}) ui::Note(T(k));
}

void AlignFlowPanel::drawAdminLeft() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("tab.roi").c_str());
  ImGui::Separator();

  if (ui::Section(T("roi.section.view"), "roi-view")) {
    std::array<std::string, 3> items;
    for (size_t i = 0; i < items.size(); ++i) items[i] = T(std::string("flow.view.") + key(flowViews[i]));
    int idx = view == flowRaw || view == flowAligned ? int(view) : 0;
    if (ui::Combo(T("roi.section.view"), "roi-viewkind", idx, items)) chooseView(flowViews[idx]);
  }

  if (ui::Section(T("roi.section.rois"), "roi-rois")) {
    const std::vector<core::AlignRoi> rois = currentRois();
    if (rois.empty()) ui::Note(T("roi.empty"));
    for (size_t i = 0; i < rois.size(); ++i) {
      const auto& r = rois[i];
      const std::string row = r.Name + "  x" + ui::F(0, r.X) + " y" + ui::F(0, r.Y) + " w" + ui::F(0, r.W) + " h" +
                              ui::F(0, r.H) + "##roi-row-" + std::to_string(i);
      if (ImGui::Selectable(row.c_str(), editor.sel == int(i))) editor.sel = int(i);
    }
    if (ui::Button(T("roi.restore"), "roi-restore")) resetBoxes();
    ui::WrapSameLine(T("roi.clear"));
    if (ui::Button(T("roi.clear"), "roi-clear")) clearBoxes();
    ui::WrapSameLine(T("roi.delete"));
    if (ui::Button(T("roi.delete"), "roi-delete")) deleteSelected();
  }

  if (ui::Section(T("roi.section.params"), "roi-params")) {
    if (AlignFlow* f = flow()) {
      int scale = f->Scale;
      if (ui::SliderInputInt(T("roi.param.scale"), "roi-scale", scale, kMinAlignScale, kMaxAlignScale)) setScale(scale);
      core::AlignConfig cfg = f->Config;
      bool changed = ui::SliderInputF64(T("roi.param.search"), "roi-search", cfg.SearchRadius, 10, 400, "%.0f");
      changed = ui::SliderInputF64(T("roi.param.minNcc"), "roi-minncc", cfg.MinNcc, 0, 1, "%.2f") || changed;
      changed = ui::SliderInputF64(T("roi.param.minUniq"), "roi-minuniq", cfg.MinUniqueness, 0, 1, "%.2f") || changed;
      changed = ui::SliderInputF64(T("roi.param.minOverlap"), "roi-minoverlap", cfg.MinOverlap, 0, 1, "%.2f") || changed;
      if (changed) setConfig(cfg);
    } else {
      ui::Note(T("roi.none"));
    }
  }

  if (ui::Section(T("roi.section.taught"), "roi-taught")) {
    ImGui::TextUnformatted(alignStateText(state()).c_str());
    if (ui::Button(T("roi.confirm"), "roi-confirm")) confirm();
    ui::WrapSameLine(T("roi.cancel"));
    if (ui::Button(T("roi.cancel"), "roi-cancel")) cancelTaught();
    if (msg == kMsgNeedTwo) ui::Warn(T("opAlign.needTwo"));
  }
  deleteKey();
}

void AlignFlowPanel::drawAdminRight() {
  const defect::DefectPanel* d = dp();
  const auto out = d ? d->AlignOutcome() : nullptr;
  if (!out) {
    ui::Note(T("roi.noReport"));
    return;
  }
  ui::Badge(out->Report.Level);
  ui::KVTable("roi-info", infoRows());
  const AlignFlow* f = flow();
  if (std::string why = defect::explainAlign(out.get(), f ? int(f->Rois.size()) : 0); !why.empty()) ui::Warn(why);
  const std::vector<std::string> headers = {T("roi.col.name"), T("roi.col.ncc"), T("roi.col.uniq"),
                                            T("roi.col.located"), T("roi.col.error")};
  const float h = std::max(ImGui::GetContentRegionAvail().y, ui::sc(kMinTableHeight));
  ui::DataTable("roi-matches", headers, int(out->Report.Matches.size()), h,
                [this](int row, int col) { return matchCell(row, col); }, -1);
}

}  // namespace quev::app::align
