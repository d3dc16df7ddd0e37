// One frame of a window program: jobs and ticks, then the fixed windows in their places, then
// the dialogs.
#include <malloc.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_layout.hpp"
#include "app/frame_windows.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/palette.hpp"
#include "ui/primitives.hpp"
#include "ui/tabs.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

// Frames closer than this follow one another without an idle wait between them; so many such
// frames in a row are a run of drawing (input, jobs, animation).
constexpr float kBackToBackSeconds = 0.1f;
constexpr int kRunFrames = 3;

}  // namespace

Panel* App::shownPanel() const { return Scene ? ActivePanel() : nullptr; }

void App::toggleFocus() {
  focusView = !focusView;
  if (Viewer) Viewer->Fit();
}

void App::Frame() {
  ++frame;
  const std::vector<JobTiming> applied = Jobs.Poll();
  // The status bar's figures follow runs of frames drawn one after another, and the heap also
  // each applied result. Frames woken after an idle wait leave them as they were: the long gaps
  // would lower the rate at every wake-up, and each new figure would cost a redraw of a screen
  // that shows nothing new. Two wake-ups that meet by chance are no run.
  backToBack = ImGui::GetIO().DeltaTime < kBackToBackSeconds ? std::min(backToBack + 1, kRunFrames) : 0;
  const bool run = backToBack >= kRunFrames;
  if (run) frameRate = ImGui::GetIO().Framerate;
  if ((run && ++figureFrames % 60 == 0) || !applied.empty()) {
    // Image buffers are mapped blocks of their own (hblkhd), outside the arena's figure.
    const struct mallinfo2 mi = mallinfo2();
    heapMB = static_cast<double>(mi.uordblks + mi.hblkhd) / double(1 << 20);
  }
  for (const JobTiming& t : applied) {
    if (selftest) timings[t.Key].push_back(t.Ms);
    if (t.Key != "load") elapsedMs = t.Ms;
  }
  tickPanels();
  tickUpdate();
  // After the apply steps and ticks: a picture handed over in this frame sends its first band now.
  if (Viewer) Viewer->Pump();
  if (appliedTheme != theme) {
    ui::ApplyTheme(theme);
    appliedTheme = theme;
  }

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float X0 = vp->Pos.x, Y0 = vp->Pos.y, W = vp->Size.x, H = vp->Size.y;
  const float fh = ImGui::GetFrameHeight();
  if (chrome.on) drawCaption(X0, Y0, W, ui::sc(22));
  drawMenuBar(X0, Y0, W);
  if (role == access::Role::Admin && ImGui::IsKeyPressed(GLFW_KEY_F11, false)) toggleFocus();

  Panel* page = shownPanel();
  SubTabPanel* sub = page ? dynamic_cast<SubTabPanel*>(page) : nullptr;
  SubTabList subs;
  if (sub) subs = sub->SubTabs();
  const bool showSub = sub && !subs.items.empty();
  const std::vector<float> groups = toolbarGroups();
  const std::vector<int> rows = flowRows(groups, W - 16, ImGui::GetStyle().ItemSpacing.x);
  const frameLayout l =
      computeLayout(X0, Y0, W, H, fh, captionHeight(), focusView, showSub, rows.empty() ? 1 : rows.back() + 1);

  place(X0, l.tabsTop, W, fh + 12);
  beginFixed("##tabs", kStrip, ImVec2(0, 0));
  ImGui::SetCursorPos(ImVec2(10, 2));
  std::vector<std::string> titles;
  titles.reserve(panels.size());
  for (Panel* p : panels) titles.push_back(p->Title());
  const int picked = ui::TabStrip("tabs", titles, tab);
  endFixed();
  if (picked >= 0) {
    switchTab(picked);
    page = shownPanel();
  }

  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  const ui::ThemeColors& pal = ui::themePalette;
  ui::FillRect(bg, ImVec2(X0, Y0), ImVec2(X0 + W, Y0 + H), pal.face);
  ui::DrawEdge(bg, ImVec2(X0 + 4, l.B1), ImVec2(X0 + W - 4, l.S - 2), ui::kEdgePanel);
  if (l.Lw > 0) ui::DrawEdge(bg, ImVec2(X0 + 6, l.C0 - 2), ImVec2(X0 + 10 + l.Lw, l.C1 + 2), ui::kEdgeSunken);
  if (l.Rw > 0)
    ui::DrawEdge(bg, ImVec2(X0 + W - 10 - l.Rw, l.C0 - 2), ImVec2(X0 + W - 6, l.C1 + 2), ui::kEdgeSunken);
  if (l.viewerShown()) ui::DrawEdge(bg, ImVec2(l.VL - 2, l.C0 - 2), ImVec2(l.VR + 2, l.C1 + 2), ui::kEdgeSunken);

  // A machine switch, logout or profile switch in the tool bar may take the page away: the rest
  // of the frame draws the page as it stands now.
  Panel* const beforeToolbar = page;
  drawToolbar(X0, l.T, W, l.toolH, rows);
  page = shownPanel();

  if (showSub && page == beforeToolbar) {
    place(X0 + 12, l.B1 + 4, W - 24, l.st);
    beginFixed("##subtabs", kStrip, ImVec2(0, 0));
    ImGui::SetCursorPos(ImVec2(ui::sc(4), (l.st - fh - 2) / 2));
    const int s = ui::SubTabStrip("subtabs", subs.items, subs.selected, sub->SubTabNote());
    endFixed();
    if (s >= 0) sub->SelectSubTab(s);
  }

  // A column narrower than its content scrolls sideways.
  auto column = [](float w, float content) {
    if (content <= w) return kFixed;
    ImGui::SetNextWindowContentSize(ImVec2(content - ImGui::GetStyle().WindowPadding.x * 2, 0));
    return kFixed | ImGuiWindowFlags_HorizontalScrollbar;
  };
  if (l.Lw > 0) {
    place(X0 + 8, l.C0, l.Lw, l.C1 - l.C0);
    beginPlain("##left", column(l.Lw, l.Lc));
    if (page) page->DrawLeft();
    ImGui::End();
  }
  if (l.Rw > 0) {
    place(X0 + W - 8 - l.Rw, l.C0, l.Rw, l.C1 - l.C0);
    beginPlain("##right", column(l.Rw, l.Rc));
    if (page) page->DrawRight();
    ImGui::End();
  }

  // A zero width would make the GUI size the window to its content.
  viewerDrawn = l.viewerShown();
  if (viewerDrawn) {
    place(l.VL, l.C0, l.viewerW(), l.C1 - l.C0);
    beginFixed("##viewer", kBar | ImGuiWindowFlags_NoScrollWithMouse, ImVec2(0, 0));
    if (page) {
      Viewer->Draw([page](ui::Overlay& o) { page->Overlay(o); },
                   [page](const ui::PointerEvent& e) { return page->Pointer(e); });
      ui::PaletteContext pc;
      pc.host = dynamic_cast<PaletteHost*>(page);
      pc.hider = dynamic_cast<PaletteHider*>(page);
      pc.focusView = focusView;
      pc.T = [](std::string_view key) { return T(key); };
      pc.toggleFocus = [this] { toggleFocus(); };
      ui::drawPalette(*Viewer, pc);
    } else {
      drawCenterMessage();
    }
    endFixed();
  }

  drawStatus(X0, l.S, W, ui::sc(24));

  if (page && page == shownPanel())  // the viewer's tools may have switched it too
    if (auto* d = dynamic_cast<DialogPanel*>(page)) d->DrawDialogs();

  drawConfigDialog();
  drawAbout();
  drawUpdateDialog();
  drawProfilePicker();
  drawLogin();
  handleResizeEdges(X0, Y0, W, H);
  wishNextFrame(!applied.empty());
}

}  // namespace quev::app
