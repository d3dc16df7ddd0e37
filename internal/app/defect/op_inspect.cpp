// The operator's inspection page: its delegation to the inspection page, its columns and its
// registration.
#include "app/defect/op_inspect.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_overlay.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/golden/golden_board.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

inline constexpr float kBannerHeight = 64;  // u
inline constexpr float kRunWidth = 160;     // u
inline constexpr float kButtonHeight = 44;  // u
inline constexpr double kZoomOnDefect = 6;

ImU32 bannerColor(const ImVec4& c) {
  auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return ui::rgba(byte(c.x), byte(c.y), byte(c.z));
}

bool bigButton(const std::string& caption, const char* id, float width) {
  return ui::ButtonSized(caption, id, ImVec2(width, ui::sc(kButtonHeight)), true);
}

}  // namespace

DefectPanel* OpInspectPanel::dp() const { return defectPanelOf(&a); }

std::string OpInspectPanel::Title() { return T("tab.opInspect"); }

void OpInspectPanel::Activate() {
  active = true;
  if (DefectPanel* p = dp()) p->Activate();
}

void OpInspectPanel::Deactivate() {
  active = false;
  if (DefectPanel* p = dp()) p->Deactivate();
}

std::string OpInspectPanel::Hover(int x, int y) {
  DefectPanel* p = dp();
  return p ? p->Hover(x, y) : std::string();
}

void OpInspectPanel::Overlay(ui::Overlay& o) {
  DefectPanel* p = dp();
  if (!p) return;
  // The operator has no sub-tabs to move the administrator's focus, so every box is drawn.
  p->drawMarks(o, nullptr);
  const auto& rep = p->lastReport;
  if (rep && selected >= 0 && selected < static_cast<int>(rep->Defects.size()))
    drawDefectMark(o, rep->Defects[static_cast<size_t>(selected)]);
}

void OpInspectPanel::pickChannel(DefectPanel& p, int ch) {
  selected = -1;
  if (ch != p.channel) p.SetChannel(ch);
}

void OpInspectPanel::pickRow(DefectPanel& p, int row) {
  const auto& rep = p.lastReport;
  if (!rep || row < 0 || row >= std::min<int>(kOpInspectRows, static_cast<int>(rep->Defects.size()))) return;
  selected = row;
  const inspect::Defect& d = rep->Defects[static_cast<size_t>(row)];
  if (a.Viewer) a.Viewer->ZoomOn(d.CentroidX, d.CentroidY, static_cast<float>(kZoomOnDefect));
}

std::vector<std::pair<std::string, std::string>> OpInspectPanel::summaryRows(const DefectPanel& p) const {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!p.lastReport) return rows;
  rows.emplace_back(T("opInspect.count"), std::to_string(p.lastReport->Defects.size()));
  rows.emplace_back(T("opInspect.flagged"), std::to_string(p.lastReport->FlaggedPixels));
  if (const auto out = p.alignData.alignOut)
    rows.emplace_back(T("opInspect.elapsed"), T("status.elapsed", "ms", ui::F(1, out->ElapsedMs)));
  return rows;
}

void OpInspectPanel::drawBlocked(DefectPanel& p) {
  const auto* board = gb::boardOf(&a);
  const bool usable = p.AlignState() == alignDone;
  const char* warn = "opInspect.blocked";
  const char* key = "opInspect.toAlign";
  const char* id = "op-toalign";
  const char* page = "op-align";
  // An unusable alignment is always reported first.
  if (board && usable && (!board->Ready() || board->Empty())) {
    warn = board->Ready() ? "opInspect.goldenEmpty" : "opInspect.goldenBusy";
    key = "opInspect.toGolden";
    id = "op-togolden";
    page = golden::kGoldenPageID;
  }
  ui::Warn(T(warn));
  const std::string caption = T(key);
  if (bigButton(caption, id, ui::ButtonWidth(caption))) a.ShowPage(page);
}

void OpInspectPanel::drawVerdictBanner(bool ok) {
  const std::string text = T(ok ? "opInspect.ok" : "opInspect.ng");
  const ImVec4 fill = ok ? ui::themePalette.textOK : ui::themePalette.textErr;
  const ImU32 ink = ok ? 0xff000000 : 0xffffffff;
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x, h = ui::sc(kBannerHeight);
  const ImVec2 p1(p0.x + w, p0.y + h);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ui::FillRect(dl, p0, p1, bannerColor(fill));
  ui::DrawEdge(dl, p0, p1, ui::kEdgeSunken);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const ImVec2 at(p0.x + (w - size.x) * 0.5f, p0.y + (h - size.y) * 0.5f);
  // Twice, one pixel apart: bold without a bold face.
  dl->AddText(at, ink, text.c_str());
  dl->AddText(ImVec2(at.x + 1, at.y), ink, text.c_str());
  ImGui::Dummy(ImVec2(w, h));
}

void OpInspectPanel::DrawLeft() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("opInspect.title").c_str());
  DefectPanel* p = dp();
  if (!p) {
    ui::Warn(T("opInspect.noPanel"));
    return;
  }
  if (p->InspectBlocked()) {
    drawBlocked(*p);
    return;
  }
  if (ui::Section(T("opInspect.channel"), "op-channel")) {
    static const char* const kNames[] = {"R", "G", "B"};
    for (int ch = 0; ch < 3; ++ch) {
      if (ch > 0) ImGui::SameLine();
      if (ui::ToolButton(kNames[ch], fmt::format("op-ch-{}", ch), p->channel == ch)) pickChannel(*p, ch);
    }
  }
  const std::string run = T("opInspect.run");
  if (bigButton(run, "op-run", std::max(ui::ButtonWidth(run), ui::sc(kRunWidth)))) p->RunInspect();
  if (!p->lastReport) {
    ui::Note(T("opInspect.press"));
    return;
  }
  drawVerdictBanner(p->lastReport->Defects.empty());
  ui::KVTable("op-kv", summaryRows(*p));
  ui::Note(T("opInspect.hint"));
  if (const auto* b = gb::boardOf(&a); b && !b->Confirmed())
    ui::Warn(T("opInspect.goldenUnsaved"));
}

void OpInspectPanel::DrawRight() {
  DefectPanel* p = dp();
  if (!p || !p->lastReport) return;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("opInspect.results").c_str());
  const auto rep = p->lastReport;
  if (rep->Defects.empty()) {
    ui::Note(T("opInspect.emptyList"));
    return;
  }
  const int rows = std::min<int>(kOpInspectRows, static_cast<int>(rep->Defects.size()));
  const std::string bright = T("opInspect.bright"), dark = T("opInspect.dark");
  const float height = kOpInspectRows * ImGui::GetFrameHeightWithSpacing() + 8;
  const int clicked = ui::DataTable(
      "op-defects", {T("opInspect.col.mat"), T("opInspect.col.pol"), T("opInspect.col.area")}, rows, height,
      [&](int r, int c) -> std::string {
        const inspect::Defect& d = rep->Defects[static_cast<size_t>(r)];
        if (c == 0) return inspect::String(d.Material);
        if (c == 1) return d.Polarity == inspect::Polarity::Dark ? dark : bright;
        return std::to_string(d.Area);
      },
      selected);
  if (clicked >= 0) pickRow(*p, clicked);
}

void RegisterOpInspectPanel() {
  registerPanelFor(4, [](App& a) { return std::make_unique<OpInspectPanel>(a); }, {Profile(kTeach)},
                   {access::Role::Operator});
}

}  // namespace quev::app::defect
