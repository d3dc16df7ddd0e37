// The update dialog: installed version, the release on offer, progress, failures and the buttons
// of the current state.
#include "app/update_dialog.hpp"

#include <algorithm>
#include <cinttypes>

#include "app/app.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "common/format.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {

std::string humanBytes(int64_t n) {
  if (n < 1024) return fmt::format("{} B", n);
  int exp = 0;
  int64_t q = n;
  while (q / 1024 >= 1024 && exp < 5) {
    q /= 1024;
    ++exp;
  }
  double unit = 1024;
  for (int i = 0; i < exp; ++i) unit *= 1024;
  return fmt::format("{:.1f} {}iB", double(n) / unit, "KMGTPE"[exp]);
}

std::string updateProgressLine(const updateState& u) {
  return T("update.progress", "done", humanBytes(u.dlDone.load()), "total",
           humanBytes(std::max<int64_t>(u.dlTotal.load(), 1)), "pct", updateDownloadPct(u));
}

std::vector<updateDialogButton> updateButtonsFor(const updateState& u) {
  if (u.installing) return {{"update-wait", "update.installing"}};
  if (u.ready) return {{"update-install", "update.install"}, {"update-later", "update.later"}};
  if (u.downloading) return {{"update-later", "update.hide"}};
  if (u.off || !u.client) return {{"update-close", "cfg.ok"}};
  if (u.checking) return {{"update-later", "update.hide"}};
  std::vector<updateDialogButton> b{{"update-check", "update.checkNow"}};
  if (u.offer) b.push_back({"update-ignore", "update.ignore"});
  b.push_back({"update-close", "cfg.ok"});
  return b;
}

void App::updateButton(std::string_view id) {
  updateState& u = update;
  if (id == "update-install") {
    requestInstall();
  } else if (id == "update-later" || id == "update-close") {
    u.closeReq = true;
  } else if (id == "update-check") {
    startUpdateCheck(true);
  } else if (id == "update-ignore") {
    if (u.offer) u.ignoredFor = u.offer->VersionCode;
    u.closeReq = true;
  }
}

void App::drawUpdateDialog() {
  updateState& u = update;
  if (u.open) {
    ImGui::OpenPopup("update");
    u.open = false;
  }
  if (!beginModal("update", ImVec2(ui::sc(470), ui::sc(260)), ImVec2(0, 0))) return;
  if (u.closeReq) {
    u.closeReq = false;
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  modalFrame(T("update.title"));
  const ui::ThemeColors& pal = ui::themePalette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
  const float left = ui::sc(16), wrapX = s.x - ui::sc(16);
  float y = ui::sc(40);
  auto line = [&](float at) { ImGui::SetCursorPos(ImVec2(left, at)); };

  line(y);
  ImGui::TextUnformatted(
      T("update.installed", "version", u.installed.empty() ? version::Current().String() : u.installed).c_str());
  y += ui::sc(20);
  line(y);
  const updater::Update* rel = u.shown();
  if (u.ready && rel) {
    ImGui::TextUnformatted(T("update.readyLong", "version", rel->VersionName).c_str());
  } else if (u.offer) {
    ImGui::TextUnformatted(T("update.availableLong", "version", u.offer->VersionName).c_str());
  } else {
    ImGui::TextUnformatted(updateSummary().c_str());
  }
  y += ui::sc(24);

  float below = y;  // where the next block may start
  if (u.downloading) {
    const float bw = s.x - ui::sc(32), bh = ui::sc(16);
    const ImVec2 b0(p.x + left, p.y + y), b1(b0.x + bw, b0.y + bh);
    const double f = updateDownloadFraction(u);
    ui::FillRect(dl, b0, b1, pal.window);
    ui::FillRect(dl, ImVec2(b0.x + 2, b0.y + 2), ImVec2(b0.x + 2 + float(f) * (bw - 4), b1.y - 2), pal.selection);
    ui::DrawEdge(dl, b0, b1, ui::kEdgeSunken);
    y += ui::sc(22);
    line(y);
    ImGui::TextUnformatted(updateProgressLine(u).c_str());
    y += ui::sc(20);
    below = y;
  } else if (rel) {
    if (rel->Mandatory) {
      line(y);
      ui::wrappedColored(T("update.mandatory"), pal.textWarn, wrapX);
      y += ui::sc(20);
    }
    line(y);
    ui::wrappedColored(rel->Notes.empty() ? T("update.nonotes") : rel->Notes, ImGui::GetStyle().Colors[ImGuiCol_Text],
                       wrapX);
    below = ImGui::GetCursorPosY();
  }
  if (!u.dlErr.empty()) {
    // Long notes push the failure down rather than under it.
    line(std::max(y + ui::sc(60), below));
    ui::wrappedColored(T("update.err.download", "msg", u.dlErr), pal.textErr, wrapX);
  }

  const float bh = ImGui::GetFrameHeight() + 2;
  float right = p.x + s.x - ui::sc(16);
  const auto buttons = updateButtonsFor(u);
  std::string pressed;
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    const std::string label = T(it->label);
    const float bw = std::max(ui::ButtonWidth(label), ui::sc(80));
    ImGui::SetCursorScreenPos(ImVec2(right - bw, p.y + s.y - ui::sc(32)));
    if (ui::ButtonSized(label, it->id, ImVec2(bw, bh), true)) pressed = it->id;
    right -= bw + ui::sc(8);
  }
  if (!pressed.empty()) updateButton(pressed);
  if (u.closeReq) {
    u.closeReq = false;
    ImGui::CloseCurrentPopup();
  } else if (!u.installing && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace quev::app
