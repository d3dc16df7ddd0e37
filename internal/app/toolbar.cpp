// The tool bar: profile switch, machine and model choice, load state and the login button.
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_windows.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/fonts.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/tabs.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

// Machine and model names come from the configuration and the folders: any script.
std::string modelLabel(const model::ModelInfo& m) {
  std::string label = m.ID + " · " + m.Version;
  ui::noteGlyphs(label);
  return label;
}

std::string machineLabel(const config::Machine& m) {
  std::string label = m.Address.empty() ? m.Name : m.Name + "  (" + m.Address + ")";
  ui::noteGlyphs(label);
  return label;
}

}  // namespace

std::string App::machinePreview() const { return Cfg ? machineLabel(CurrentMachine()) : std::string(); }

std::string App::modelPreview() const {
  const bool loaded = Scene && modelIdx >= 0 && size_t(modelIdx) < Models.size();
  return loaded ? modelLabel(Models[size_t(modelIdx)]) : std::string();
}

std::string App::loadStatus() const {
  if (loading) return T("status.loading");
  if (Scene) return T("status.loaded", "w", Scene->W, "h", Scene->H, "ms", ui::F(0, Scene->LoadMs));
  return {};
}

std::vector<float> App::toolbarGroups() const {
  const float sp = ImGui::GetStyle().ItemSpacing.x, sep = 6 + sp;
  auto text = [](const std::string& t) { return ImGui::CalcTextSize(t.c_str()).x; };
  std::vector<float> g;
  g.push_back(ui::ButtonWidth(T("profile.teach")) + sp + ui::ButtonWidth(T("profile.studio")) + sp +
              ui::ButtonWidth(T("profile.split")) + sep);
  if (role == access::Role::Admin) g.push_back(text(T("top.machine")) + sp + ui::sc(190) + sp + ui::sc(26) + sep);
  g.push_back(text(T("top.model")) + sp + ui::sc(220) + sep);
  g.push_back(text(loadStatus()));
  const bool admin = role == access::Role::Admin;
  g.push_back(text(T(admin ? "login.user.admin" : "login.user.operator")) + sp +
              ui::ButtonWidth(T(admin ? "login.logout" : "login.open")));
  return g;
}

void App::drawToolbar(float x, float y, float w, float h, const std::vector<int>& rows) {
  const float fh = ImGui::GetFrameHeight();
  place(x, y, w, h);
  beginFixed("##toolbar", kBar, ImVec2(8, 4));
  // Groups flow onto further rows rather than run off the right edge.
  size_t group = 0;
  auto next = [&] {
    const int row = group < rows.size() ? rows[group] : 0;
    const bool first = group == 0 || (group - 1 < rows.size() && rows[group - 1] != row);
    ++group;
    if (first) {
      ImGui::SetCursorPos(ImVec2(8, 4 + ui::sc(34) * float(row)));
    } else {
      ImGui::SameLine();
    }
  };

  next();
  drawProfileSwitch();
  if (role == access::Role::Admin) {
    next();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(T("top.machine").c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ui::sc(190));
    if (ImGui::BeginCombo("##machine", machinePreview().c_str())) {
      for (size_t i = 0; Cfg && i < Cfg->Machines.size(); ++i) {
        const std::string label = machineLabel(Cfg->Machines[i]);
        if (ImGui::Selectable((label + "##mc" + std::to_string(i)).c_str(), int(i) == machineIdx) &&
            int(i) != machineIdx)
          SelectMachine(int(i));
        ui::HotText(label, "");
      }
      ImGui::EndCombo();
    }
    ui::ItemEdge(ui::kEdgeSunken);
    ImGui::SameLine();
    if (ui::ButtonSized("…", "cfg-open", ImVec2(ui::sc(26), fh), true)) OpenConfigDialog();
    ui::ToolbarSeparator();
  }

  next();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("top.model").c_str());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ui::sc(220));
  if (ImGui::BeginCombo("##model", modelPreview().c_str())) {
    for (size_t i = 0; i < Models.size(); ++i) {
      const std::string label = modelLabel(Models[i]);
      if (ImGui::Selectable((label + "##m" + std::to_string(i)).c_str(), int(i) == modelIdx)) LoadModel(int(i));
      ui::HotText(label, "");
    }
    ImGui::EndCombo();
  }
  ui::ItemEdge(ui::kEdgeSunken);
  ui::ToolbarSeparator();

  const std::string status = loadStatus();
  next();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(status.c_str());

  const bool admin = role == access::Role::Admin;
  const std::string who = T(admin ? "login.user.admin" : "login.user.operator");
  const std::string caption = T(admin ? "login.logout" : "login.open");
  const float tw = ImGui::CalcTextSize(who.c_str()).x, bw = ui::ButtonWidth(caption);
  next();
  // Right-aligned on its row.
  const float lineX = ImGui::GetCursorPosX();
  const float remain = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosX(lineX + std::max(0.0f, remain - bw - tw - ImGui::GetStyle().ItemSpacing.x));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(who.c_str());
  ImGui::SameLine();
  if (ui::ButtonSized(caption, admin ? "login-logout" : "login-open", ImVec2(bw, fh), true)) {
    if (admin) {
      Logout();
    } else {
      OpenLogin();
    }
  }
  toolbarRight = ImGui::GetItemRectMax().x;
  endFixed();

  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  ui::strip(dl, x, y + h - 2, x + w, y + h - 1, ui::themePalette.shadow);
  ui::strip(dl, x, y + h - 1, x + w, y + h, ui::themePalette.highlight);
}

}  // namespace quev::app
