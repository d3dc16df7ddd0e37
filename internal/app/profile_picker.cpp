// The tool bar's profile switch and the start-up profile picker with its remember box.
#include "app/app.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

constexpr const char* kPickWindow = "profile-pick";

}  // namespace

void App::drawProfileSwitch() {
  if (ui::ToolButton(T("profile.teach"), "profile-teach", profile == kTeach)) SwitchProfile(kTeach);
  ImGui::SameLine();
  if (ui::ToolButton(T("profile.studio"), "profile-studio", profile == kStudio)) SwitchProfile(kStudio);
  ImGui::SameLine();
  const std::string split = T("profile.split");
  if (ui::ButtonSized(split, "profile-split", ImVec2(ui::ButtonWidth(split), ImGui::GetFrameHeight() + 2), true))
    SplitWithPeer();
  ui::HoverTip(T("profile.split.hint"));
  ui::ToolbarSeparator();
}

void App::finishPick(std::string_view p) {
  pickProfile = false;
  closeModal(kPickWindow);
  if (p != profile) SwitchProfile(p);
  // A studio start locks until an administrator logs in; the teach face needs no login.
  if (loginLocked && profile == kTeach) {
    SetRole(access::Role::Operator);
    loginOpen = false;
  }
  rememberProfile();
}

void App::drawProfilePicker() {
  if (pickProfile) {
    ImGui::OpenPopup(kPickWindow);
    pickProfile = false;
  }
  if (!beginModal(kPickWindow, ImVec2(ui::sc(430), ui::sc(210)), ImVec2(0, 0))) return;
  const float w = ImGui::GetWindowWidth(), h = ImGui::GetWindowHeight();
  modalFrame(T("profile.pick.title"));

  ImGui::SetCursorPos(ImVec2(ui::sc(16), ui::sc(40)));
  ui::wrappedColored(T("profile.pick.text"), ImGui::GetStyle().Colors[ImGuiCol_Text], w - ui::sc(16));

  const std::string teach = T("profile.teach"), studio = T("profile.studio");
  const float b = std::max({ui::sc(112), ui::ButtonWidth(teach), ui::ButtonWidth(studio)});
  const float bh = ImGui::GetFrameHeight() + 4, top = h - ui::sc(34);
  const float xs = w - ui::sc(16) - b, xt = xs - ui::sc(8) - b;
  std::string_view chosen;
  ImGui::SetCursorPos(ImVec2(xt, top));
  if (ui::ButtonSized(teach, "pick-teach", ImVec2(b, bh), true)) chosen = kTeach;
  ImGui::SetCursorPos(ImVec2(xs, top));
  if (ui::ButtonSized(studio, "pick-studio", ImVec2(b, bh), true)) chosen = kStudio;

  ImGui::SetCursorPos(ImVec2(ui::sc(16), top + ui::sc(4)));
  bool remember = Cfg && Cfg->RememberLast;
  if (ui::Check(T("profile.pick.remember"), "pick-remember", remember) && Cfg) {
    Cfg->RememberLast = remember;
    if (!CfgPath.empty()) (void)config::Save(*Cfg, CfgPath);  // the switch stays set in memory
  }

  if (!chosen.empty()) {
    finishPick(chosen);
  } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace quev::app
