// The defect page's left column: its sections in order, the alignment status line and the
// page keys.
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/defect/align_explain.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/synth_sections.hpp"
#include "app/defect/user_mask.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace quev::app::defect {

namespace {

bool popupOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }

}  // namespace

void DefectPanel::handleKeys() {
  if (mode == defectModeInspect && ImGui::IsKeyPressed(GLFW_KEY_F5, false) && !popupOpen() && a.Scene)
    requestInspect();
  // The open parameters window takes Esc for itself.
  if (paramsOpen) return;
  const bool esc = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const bool back = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), true);
  if (um.active) {
    if (esc) {
      userMaskStop(*this);
      a.SetHint("");
    } else if (back && !ImGui::GetIO().WantTextInput && um.frame.Kind() == ui::FramePolygon &&
               !um.frame.Points().empty()) {
      um.frame.Undo();
    }
    return;
  }
  if (tool != toolFrame) return;
  if (esc) {
    frame.Reset();
    tool = toolSelect;
    if (a.Viewer) a.Viewer->SetDoubleClickFit(true);
    a.SetHint("");
  } else if (back && frame.Kind() == ui::FramePolygon && !frame.Points().empty()) {
    frame.Undo();
  }
}

std::string DefectPanel::alignReason() const {
  const auto out = alignData.alignOut;
  if (!out) return {};
  const AlignFlow* flow = alignFlow(&a);
  return explainAlign(out.get(), flow ? static_cast<int>(flow->Rois.size()) : 0);
}

statusMsg DefectPanel::alignStatusLine() const {
  if (!alignFlow(&a)) return {};
  const alignState st = AlignState();
  statusMsg line{std::string("defect.align.") + key(st), {}, st == alignOff || st == alignFailed};
  if (st == alignFailed || st == alignDone) line.text = alignReason();
  return line;
}

void DefectPanel::drawAlignStatus() {
  const statusMsg line = alignStatusLine();
  if (line.key.empty()) return;
  std::string text = T(line.key);
  // Appended, not joined with a literal in front: GCC 12 takes that for an overlapping copy (-Wrestrict).
  if (!line.text.empty()) text.append(" ").append(T("defect.align.reason", "msg", line.text));
  if (line.err)
    ui::Warn(text);
  else
    ui::Note(text);
}

bool DefectPanel::chooseView(int index) {
  static const char* const kKinds[] = {"test", "golden", "diff"};
  if (index < 0 || index > 2) return false;
  viewKind = kKinds[index];
  // The images at hand are current: repack them; otherwise the page runs again.
  if (renderRev == renderedRev && golden) {
    requestView();
    return false;
  }
  return true;
}

void DefectPanel::DrawLeft() {
  handleKeys();
  const bool inspecting = mode == defectModeInspect;
  if (!inspecting) handleSelectKeys();
  bool run = false;

  if (ui::Section(T("defect.section.channel"), "defect-sec-channel")) {
    static const std::vector<std::string> kChannels(kChannelNames.begin(), kChannelNames.end());
    int ch = channel;
    if (ui::Combo(T("defect.section.channel"), "defect-channel", ch, kChannels) && ch != channel) {
      channel = ch;
      ++renderRev;
      run = true;
    }
  }
  if (!inspecting) run = drawVirtualSection() || run;
  if (inspecting) {
    drawAlignStatus();
    drawManualSection();
    svc->drawLiveSection(*this);
    run = svc->drawSnapSection(*this) || run;
  }
  if (!inspecting) run = drawBrushSections(*this) || run;
  if (inspecting && ui::Section(T("defect.section.params"), "defect-sec-params")) {
    if (ui::Button(T("defect.params.open"), "defect-params-open")) paramsOpen = true;
    ui::Note(T("defect.params.f1hint"));
  }
  if (inspecting) drawUserMaskSection(*this);
  if (!inspecting) run = drawBatchSections(*this) || run;
  if (!inspecting) run = drawWarpSection() || run;
  if (ui::Section(T("defect.section.tools"), "defect-sec-tools")) {
    if (inspecting && ui::ToolButton(T("defect.tool.probe"), "defect-probe", tool == toolProbe)) {
      tool = toolProbe;
      a.SetHint(T("defect.tool.probeHint"));
    }
    const std::vector<std::string> views{T("defect.view.test"), T("defect.view.golden"), T("defect.view.diff")};
    int cur = viewKind == "diff" ? 2 : viewKind == "golden" ? 1 : 0;
    if (ui::Combo(T("defect.section.tools"), "defect-view", cur, views)) run = chooseView(cur) || run;
  }
  if (run) requestRun();
}

}  // namespace quev::app::defect
