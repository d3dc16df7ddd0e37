// The message drawn in the viewer's place while no model is shown: locked, loading or a load error.
#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/wrap.hpp"

namespace quev::app {

std::string App::centerMessage() const {
  if (role == access::Role::None) return T("login.locked");
  // Only administrators have the configuration menu the full text points to.
  if (!loadErr.empty() && errKey == "msg.noModels" && role != access::Role::Admin)
    return T("msg.noModels.operator", "msg", loadErr);
  if (!loadErr.empty()) return T(errKey, "msg", loadErr);
  return T("status.loading");
}

void App::drawCenterMessage() {
  const std::string text = centerMessage();
  const ImVec2 mn = ImGui::GetWindowPos();
  const ImVec2 mx(mn.x + ImGui::GetWindowWidth(), mn.y + ImGui::GetWindowHeight());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ui::FillRect(dl, mn, mx, ui::themePalette.viewerBg);
  const float wrap = std::max(1.0f, mx.x - mn.x - 48);
  const std::string lines = ui::WrapText(ImGui::GetFont(), ImGui::GetFontSize(), text, wrap);
  dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(mn.x + 24, mn.y + 24), IM_COL32_WHITE, lines.data(),
              lines.data() + lines.size(), wrap);
}

}  // namespace quev::app
