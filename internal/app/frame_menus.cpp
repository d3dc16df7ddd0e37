// The menu bar: its menus for the role, and what their items do.
#include <string>

#include "app/app.hpp"
#include "app/frame_windows.hpp"
#include "app/menus.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app {

void App::drawMenuBar(float x, float y, float w) {
  const ImVec2 pad = ImGui::GetStyle().WindowPadding;
  if (!chrome.on) {
    if (ImGui::BeginMainMenuBar()) {
      menuItems(pad);
      ImGui::EndMainMenuBar();
    }
    return;
  }
  place(x, y + ui::sc(22), w, ImGui::GetFrameHeight());
  beginFixed("##menubar", kBar | ImGuiWindowFlags_MenuBar, ImVec2(0, 0));
  if (ImGui::BeginMenuBar()) {
    menuItems(pad);
    ImGui::EndMenuBar();
  }
  endFixed();
}

void App::menuItems(ImVec2 pad) {
  // A menu item with the hover highlight over its label and shortcut.
  auto item = [](const std::string& label, std::string_view shortcut = "", bool checked = false) {
    const std::string sc(shortcut);
    const bool hit = ImGui::MenuItem(label.c_str(), sc.empty() ? nullptr : sc.c_str(), checked);
    ui::HotText(label, sc);
    return hit;
  };
  // A popup takes its padding when it begins: without it the labels touch the frame and a
  // submenu, which overlaps its parent by the inner spacing, covers the parent's arrow.
  auto menu = [pad](const std::string& title) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, pad);
    const bool open = ImGui::BeginMenu(title.c_str());
    ImGui::PopStyleVar();
    if (!open) return false;
    ui::HotText(title, "");
    return true;
  };

  // A title of the bar. The GUI library opens another title's menu as soon as the pointer rests
  // on it while a menu is open, and a click on an open title closes its menu: the click a user
  // makes to open that menu would close it again. A click on the title where the pointer's rest
  // opened the menu keeps it open; the next one closes it.
  auto title = [&](const std::string& label) {
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiID id = ImGui::GetID(label.c_str());
    const bool before = ImGui::IsPopupOpen(label.c_str()), click = ImGui::IsMouseClicked(0);
    if (menuRestOpened.id == id && !ImGui::IsMouseHoveringRect(menuRestOpened.min, menuRestOpened.max, false))
      menuRestOpened = {};
    const bool keep = click && before && menuRestOpened.id == id;
    if (keep) io.MouseClicked[0] = false;
    const bool open = menu(label);
    if (keep) io.MouseClicked[0] = true;
    if (click) {
      menuRestOpened = {};
    } else if (!open && !before && ImGui::IsPopupOpen(label.c_str()) &&
               ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false)) {
      // Opened for the next frame; the title is the last item while its menu is not drawn. (The
      // open menu keeps the bar from counting as hovered: the rectangle is tested.)
      menuRestOpened = {id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
    return open;
  };

  // Escape closes the innermost menu; the pointer resting on the row of a submenu it closed
  // would open it again at once. Like any key the GUI library navigates with, it leaves the
  // pointer's hover off until the pointer moves.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    for (const menuPlan& m : menusFor(role))
      if (ImGui::IsPopupOpen(T(m.title).c_str())) ImGui::GetCurrentContext()->NavDisableMouseHover = true;

  for (const menuPlan& m : menusFor(role)) {
    if (!title(T(m.title))) continue;
    for (const menuItem& it : m.items) {
      switch (it.action) {
        case menuAction::Separator:
          ImGui::Separator();
          break;
        case menuAction::Theme:
          if (menu(T(it.key))) {
            if (item(T("theme.light"), "", theme == "light")) theme = "light";
            if (item(T("theme.dark"), "", theme == "dark")) theme = "dark";
            ImGui::EndMenu();
          }
          break;
        case menuAction::Language:
          if (menu(T(it.key))) {
            for (const LanguageChoice& c : languageChoices)
              if (item(std::string(c.Name), "", CurrentLang() == c.Code)) SetLang(c.Code);
            ImGui::EndMenu();
          }
          break;
        default:
          if (item(T(it.key), it.shortcut, it.action == menuAction::Focus && focusView)) menuDo(it.action);
      }
    }
    ImGui::EndMenu();
  }
}

void App::menuDo(menuAction a) {
  switch (a) {
    case menuAction::MachineConfig: OpenConfigDialog(); break;
    case menuAction::Rescan: RescanModels(); break;
    case menuAction::Logout: Logout(); break;
    case menuAction::Login: OpenLogin(); break;
    case menuAction::Exit:
      if (be) be->RequestClose();
      break;
    case menuAction::Focus: toggleFocus(); break;
    case menuAction::Fit:
      if (Viewer) Viewer->Fit();
      break;
    case menuAction::CheckUpdate: openUpdateDialog(); break;
    case menuAction::About: aboutOpen = true; break;
    default: break;
  }
}

}  // namespace quev::app
