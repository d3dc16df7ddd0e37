// The login dialog: user and masked password, the message row, login and cancel (or exit
// while locked), Enter and Escape wherever the focus is.

#include "app/app.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "imgui_stdlib.h"
#include "ui/buttons.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

constexpr const char* kLoginWindow = "login";

// One label-column row at (16u, top) whose field ends 16u before the window's right edge.
void fieldRow(float top, std::string_view label, const char* id, std::string& text, ImGuiInputTextFlags flags) {
  ImGui::SetCursorPos(ImVec2(ui::sc(16), top));
  ui::labelColumn(label);
  ImGui::SetNextItemWidth(std::max(1.0f, ImGui::GetWindowWidth() - ui::sc(16) - ImGui::GetCursorPosX()));
  ImGui::InputText(id, &text, flags);
  ui::ItemEdge(ui::kEdgeSunken);
}

}  // namespace

void App::closeLogin() {
  loginOpen = false;
  loginPass.clear();
  loginErr.clear();
  closeModal(kLoginWindow);
}

void App::drawLogin() {
  // The start-up picker comes first: opened at the same level now, the login would close it.
  if (loginOpen && !pickProfile && !ImGui::IsPopupOpen("profile-pick")) {
    ImGui::OpenPopup(kLoginWindow);
    loginOpen = false;
  }
  if (!beginModal(kLoginWindow, ImVec2(ui::sc(400), ui::sc(210)), ImVec2(0, 0))) return;
  const float w = ImGui::GetWindowWidth();

  modalFrame(T("login.title"));
  bool closed = modalCloseBox("login-close", !loginLocked);

  fieldRow(ui::sc(44), T("login.user"), "##login-user", loginUser, 0);
  fieldRow(ui::sc(72), T("login.password"), "##login-pass", loginPass, ImGuiInputTextFlags_Password);

  ImGui::SetCursorPos(ImVec2(ui::sc(16), ui::sc(98)));
  const float wrap = w - ui::sc(16);
  if (!loginErr.empty()) {
    ui::wrappedColored(T(loginErr), ui::themePalette.textErr, wrap);
  } else {
    ui::wrappedColored(T("login.hint"), ui::themePalette.textDim, wrap);
  }

  const std::string ok = T("login.ok");
  const std::string second = T(loginLocked ? "login.exit" : "login.cancel");
  const float h = ImGui::GetFrameHeight() + 2;
  const float w2 = std::max(ui::ButtonWidth(second), ui::sc(75));
  const float w1 = std::max(ui::ButtonWidth(ok), ui::sc(75));
  const float x2 = w - ui::sc(16) - w2;
  const float x1 = x2 - ImGui::GetStyle().ItemSpacing.x - w1;
  ImGui::SetCursorPos(ImVec2(x1, ui::sc(180)));
  bool attempt = ui::ButtonSized(ok, "login-ok", ImVec2(w1, h), true);
  ImGui::SetCursorPos(ImVec2(x2, ui::sc(180)));
  if (ui::ButtonSized(second, "login-cancel", ImVec2(w2, h), true)) {
    if (loginLocked) {
      if (be) be->RequestClose();
    } else {
      closed = true;
    }
  }

  // Checked here, not through a focused widget, so the keys work wherever the focus is.
  attempt = attempt || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true);
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !loginLocked) closed = true;

  if (attempt && !closed) {
    // TryLogin clears the fields and applies the role; a refusal keeps the dialog open.
    if (TryLogin(loginUser, loginPass)) ImGui::CloseCurrentPopup();
  } else if (closed && !loginLocked) {
    closeLogin();
  }
  ImGui::EndPopup();
}

}  // namespace quev::app
