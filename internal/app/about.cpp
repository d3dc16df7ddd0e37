// The About box.
#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/labels.hpp"
#include "ui/units.hpp"

namespace quev::app {

void App::drawAbout() {
  if (aboutOpen) {
    ImGui::OpenPopup("about");
    aboutOpen = false;
  }
  if (!beginModal("about", ImVec2(ui::sc(360), ui::sc(170)), ImVec2(0, 0))) return;
  const float w = ImGui::GetWindowWidth();
  const bool studio = profile == kStudio;
  modalFrame(T(studio ? "about.title.studio" : "about.title"));
  ImGui::SetCursorPos(ImVec2(ui::sc(16), ui::sc(40)));
  ImGui::TextUnformatted(WindowTitle(profile).c_str());
  ImGui::SetCursorPos(ImVec2(ui::sc(16), ui::sc(62)));
  ui::wrappedColored(T(studio ? "about.text.studio" : "about.text"), ImGui::GetStyle().Colors[ImGuiCol_Text],
                     w - ui::sc(16));
  // Below a text that took more than its one line.
  ImGui::SetCursorPos(ImVec2(ui::sc(16), std::max(ui::sc(84), ImGui::GetCursorPosY() + ui::sc(4))));
  ImGui::TextUnformatted((std::string("Dear ImGui ") + ImGui::GetVersion()).c_str());

  const std::string ok = T("cfg.ok");
  const float bw = std::max(ui::ButtonWidth(ok), ui::sc(75));
  ImGui::SetCursorPos(ImVec2(w - ui::sc(16) - bw, ui::sc(170) - ui::sc(30)));
  const bool pressed = ui::ButtonSized(ok, "about-ok", ImVec2(bw, ImGui::GetFrameHeight() + 2), true);
  if (pressed || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace quev::app
