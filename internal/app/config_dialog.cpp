// The machine configuration dialog: the machine list and its buttons, the fields of the
// selected machine with their path checks, and OK, Cancel and Apply.
#include "app/config_dialog.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "common/utf8.hpp"
#include "model/model.hpp"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/groupbox.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

constexpr const char* kConfigWindow = "machine-config";

bool nameTaken(const config::Config& draft, std::string_view name) {
  return std::any_of(draft.Machines.begin(), draft.Machines.end(),
                     [&](const config::Machine& m) { return common::EqualFold(m.Name, name); });
}

std::string* hostPath(config::Machine& m, size_t host) {
  std::string* paths[] = {&m.FM1, &m.FM2, &m.BM};
  return paths[host];
}

}  // namespace

config::Machine* configDialog::selected() {
  if (!draft || sel < 0 || static_cast<size_t>(sel) >= draft->Machines.size()) return nullptr;
  return &draft->Machines[static_cast<size_t>(sel)];
}

void configDialog::recheck() {
  config::Machine* m = selected();
  if (m == nullptr) return;
  for (size_t i = 0; i < kHosts.size(); ++i) {
    auto n = model::CheckHostPath(*draft, kHosts[i], *hostPath(*m, i));
    stat[i] = hostStat{true, n ? *n : 0, n ? std::nullopt : std::optional<common::Error>(n.error())};
  }
}

void configDialog::select(int index) {
  if (!draft || index == sel || index < 0 || static_cast<size_t>(index) >= draft->Machines.size()) return;
  sel = index;
  recheck();
}

void configDialog::add() {
  if (!draft) draft.emplace();
  config::Machine m;
  m.Name = uniqueName(*draft);
  draft->Machines.push_back(std::move(m));
  sel = static_cast<int>(draft->Machines.size()) - 1;
  recheck();
}

bool configDialog::canRemove() const { return draft && draft->Machines.size() > 1; }

void configDialog::remove() {
  if (!canRemove() || selected() == nullptr) return;
  draft->Machines.erase(draft->Machines.begin() + sel);
  if (static_cast<size_t>(sel) >= draft->Machines.size()) sel = static_cast<int>(draft->Machines.size()) - 1;
  recheck();
}

bool configDialog::canDuplicate() const {
  return draft && sel >= 0 && static_cast<size_t>(sel) < draft->Machines.size();
}

void configDialog::duplicate() {
  if (!canDuplicate()) return;
  config::Machine copy = *selected();
  copy.Name = uniqueCopyName(*draft, copy.Name);
  draft->Machines.push_back(std::move(copy));
  sel = static_cast<int>(draft->Machines.size()) - 1;
  recheck();
}

statusLine statusText(bool checked, size_t models, const std::optional<common::Error>& err) {
  const ui::ThemeColors& p = ui::themePalette;
  if (!checked) return {"—", p.textDim};
  if (!err) return {T("cfg.status.ok", "n", models), p.textOK};
  // The check's own errors are told apart by identity, never by their words.
  const common::Sentinel* id = err->Id();
  if (id == &model::ErrPathNotSet) return {T("cfg.status.notSet"), p.textDim};
  if (id == &model::ErrPathNotFound) return {T("cfg.status.notFound"), p.textErr};
  if (id == &model::ErrNoRepository) return {T("cfg.status.noRepo"), p.textErr};
  return {err->Message(), p.textErr};
}

std::string uniqueName(const config::Config& draft) {
  // Within size + 1 tries one name is free, unless the text lost its {n}.
  for (size_t n = 1; n <= draft.Machines.size() + 1; ++n) {
    std::string name = T("cfg.newName", "n", n);
    if (!nameTaken(draft, name)) return name;
  }
  return uniqueCopyName(draft, T("cfg.newName", "n", 1));
}

std::string uniqueCopyName(const config::Config& draft, std::string_view name) {
  for (size_t n = 2;; ++n) {
    std::string copy = std::string(name) + " (" + std::to_string(n) + ")";
    if (!nameTaken(draft, copy)) return copy;
  }
}

void paintSelected(std::string_view text) {
  const ui::ThemeColors& p = ui::themePalette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ui::FillRect(dl, min, max, p.selection);
  const char* b = text.data();
  const char* e = b + text.size();
  const float th = ImGui::CalcTextSize(b, e).y;
  dl->AddText(ImVec2(min.x + ImGui::GetStyle().FramePadding.x + 2, min.y + (max.y - min.y - th) * 0.5f),
              p.selectionText, b, e);
}

void App::OpenConfigDialog() {
  if (role != access::Role::Admin) return;
  cfgDlg = configDialog{};
  cfgDlg.draft = Cfg ? *Cfg : config::Config{};
  const bool inList = machineIdx >= 0 && static_cast<size_t>(machineIdx) < cfgDlg.draft->Machines.size();
  cfgDlg.sel = inList ? machineIdx : 0;
  cfgDlg.recheck();
  cfgDlg.needOpen = true;
}

bool App::configApply(bool closing) {
  configDialog& d = cfgDlg;
  const config::Machine* m = d.selected();
  if (m == nullptr) return false;
  d.draft->Active = m->Name;
  d.draft->Theme = theme;
  d.draft->Lang = CurrentLang();
  // ApplyConfig gets a copy of its own: the draft stays the dialog's.
  const config::Config fresh = *d.draft;
  if (auto r = ApplyConfig(fresh); !r) {
    d.errMsg = r.error().Message();
    return false;
  }
  SetHint(T("cfg.applied"));
  d.errMsg.clear();
  if (!closing) d.recheck();
  return true;
}

namespace {

// The machine list, with Add, Remove and Duplicate under it: one row when the three fit.
void machineList(configDialog& d, const config::Config& draft) {
  const ui::ThemeColors& pal = ui::themePalette;
  const ImVec2 wp = ImGui::GetWindowPos();
  const float fh = ImGui::GetFrameHeight(), sp = ImGui::GetStyle().ItemSpacing.x;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::SetCursorPos(ImVec2(ui::sc(10), ui::sc(32)));
  ImGui::TextUnformatted(T("cfg.machines").c_str());
  const float bx = wp.x + ui::sc(10), by = wp.y + ui::sc(32) + ImGui::GetTextLineHeight() + 4;
  const float listW = ui::sc(176);
  ui::FillRect(dl, ImVec2(bx, by), ImVec2(bx + listW, by + ui::sc(230)), pal.window);
  ui::DrawEdge(dl, ImVec2(bx, by), ImVec2(bx + listW, by + ui::sc(230)), ui::kEdgeSunken);
  ImGui::SetCursorScreenPos(ImVec2(bx + 2, by + 2));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ui::PaletteVec4(pal.window));
  ImGui::BeginChild("##cfg-list", ImVec2(listW - 4, ui::sc(226)), false);
  for (size_t i = 0; i < draft.Machines.size(); ++i) {
    const std::string& name = draft.Machines[i].Name;
    const bool isSel = static_cast<int>(i) == d.sel;
    if (ImGui::Selectable((name + "##m" + std::to_string(i)).c_str(), isSel)) d.select(static_cast<int>(i));
    if (static_cast<int>(i) == d.sel) {
      paintSelected(name);
    } else {
      ui::HotText(name, "");
    }
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();

  const std::string add = T("cfg.add"), remove = T("cfg.remove"), duplicate = T("cfg.duplicate");
  const float wa = std::max(ui::ButtonWidth(add), ui::sc(52)), wr = std::max(ui::ButtonWidth(remove), ui::sc(52)),
              wd = std::max(ui::ButtonWidth(duplicate), ui::sc(52));
  const float row = by + ui::sc(230) + 6;
  const bool oneRow = wa + wr + wd + 2 * sp <= listW;
  const ImVec2 atRemove = oneRow ? ImVec2(bx + wa + sp, row) : ImVec2(bx, row + fh + 6);
  const ImVec2 atDuplicate(atRemove.x + wr + sp, atRemove.y);
  ImGui::SetCursorScreenPos(ImVec2(bx, row));
  if (ui::ButtonSized(add, "cfg-add", ImVec2(wa, fh + 2), true)) d.add();
  ImGui::SetCursorScreenPos(atRemove);
  if (ui::ButtonSized(remove, "cfg-remove", ImVec2(wr, fh + 2), d.canRemove())) d.remove();
  ImGui::SetCursorScreenPos(atDuplicate);
  if (ui::ButtonSized(duplicate, "cfg-duplicate", ImVec2(wd, fh + 2), d.canDuplicate())) d.duplicate();
}

// The selected machine: name and address, then its three paths with their status and Check.
void machineForm(configDialog& d) {
  const float fh = ImGui::GetFrameHeight();
  ImGui::SetCursorPos(ImVec2(ui::sc(196), ui::sc(32)));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(ui::sc(434));
  config::Machine* m = d.selected();
  ui::GroupBox(T("cfg.machine"), "cfg-machine", [&] {
    if (m == nullptr) return;
    ui::InputText(T("cfg.name"), "cfg-name", m->Name, "");
    ui::InputText(T("cfg.address"), "cfg-addr", m->Address, T("cfg.hintAddress"));
  });
  ui::GroupBox(T("cfg.paths"), "cfg-paths", [&] {
    static constexpr std::string_view labels[] = {"cfg.fm1", "cfg.fm2", "cfg.bm"};
    static constexpr std::string_view fieldIDs[] = {"cfg-fm1", "cfg-fm2", "cfg-bm"};
    if (m != nullptr) {
      const std::string hint = T("cfg.hintPath");
      for (size_t i = 0; i < kHosts.size(); ++i) {
        if (ui::InputText(T(labels[i]), fieldIDs[i], *hostPath(*m, i), hint)) d.pathEdited(i);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ui::labelWidth());
        const statusLine s = statusText(d.stat[i].checked, d.stat[i].models, d.stat[i].err);
        ui::wrappedColored(s.text, s.col);
      }
    }
    const std::string check = T("cfg.check");
    const float cw = ui::ButtonWidth(check);
    const float room = ImGui::GetContentRegionAvail().x - ui::groupInset;
    if (cw <= room) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - cw);
    if (ui::ButtonSized(check, "cfg-check", ImVec2(cw, fh + 2), m != nullptr)) d.recheck();
  });
  ImGui::PopItemWidth();
  ImGui::EndGroup();
}

struct footerButtons {
  bool ok = false, cancel = false, apply = false;
};

// The file, then why OK and Apply are greyed or why the last one failed; then the buttons.
footerButtons footer(const configDialog& d, const common::Status& valid, const std::string& cfgPath, bool loading) {
  const ui::ThemeColors& pal = ui::themePalette;
  const float w = ImGui::GetWindowWidth();
  const float fh = ImGui::GetFrameHeight(), sp = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPos(ImVec2(ui::sc(10), ui::sc(430 - 62)));
  ui::wrappedColored(T("cfg.file") + cfgPath, pal.textDim);
  if (!valid) {
    ui::wrappedColored(valid.error().Message(), pal.textErr);
  } else if (loading) {
    ui::wrappedColored(kErrLoading, pal.textErr);
  } else if (!d.errMsg.empty()) {
    ui::wrappedColored(d.errMsg, pal.textErr);
  }

  const std::string ok = T("cfg.ok"), cancel = T("cfg.cancel"), apply = T("cfg.apply");
  const float wo = std::max(ui::ButtonWidth(ok), ui::sc(75)), wc = std::max(ui::ButtonWidth(cancel), ui::sc(75)),
              wap = std::max(ui::ButtonWidth(apply), ui::sc(75));
  const float xApply = w - ui::sc(10) - wap, xCancel = xApply - sp - wc, xOK = xCancel - sp - wo;
  // A load in progress would make ApplyConfig refuse; the buttons say so by staying grey.
  const bool canApply = valid && !loading;
  footerButtons b;
  ImGui::SetCursorPos(ImVec2(xOK, ui::sc(400)));
  b.ok = ui::ButtonSized(ok, "cfg-ok", ImVec2(wo, fh + 2), canApply);
  ImGui::SetCursorPos(ImVec2(xCancel, ui::sc(400)));
  b.cancel = ui::ButtonSized(cancel, "cfg-cancel", ImVec2(wc, fh + 2), true);
  ImGui::SetCursorPos(ImVec2(xApply, ui::sc(400)));
  b.apply = ui::ButtonSized(apply, "cfg-apply", ImVec2(wap, fh + 2), canApply);
  return b;
}

}  // namespace

void App::drawConfigDialog() {
  if (role != access::Role::Admin) return;
  configDialog& d = cfgDlg;
  if (d.needOpen) {
    ImGui::OpenPopup(kConfigWindow);
    d.needOpen = false;
  }
  if (!beginModal(kConfigWindow, ImVec2(ui::sc(640), ui::sc(430)), ImVec2(10, 0),
                  ImGuiWindowFlags_NoScrollWithMouse)) {
    return;
  }
  if (!d.draft) {
    d.draft = Cfg ? *Cfg : config::Config{};
    d.sel = 0;
  }
  if (d.sel < 0 || static_cast<size_t>(d.sel) >= d.draft->Machines.size()) d.sel = 0;

  modalFrame(T("cfg.title"));
  bool close = modalCloseBox("cfg-close", true);
  close = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || close;
  machineList(d, *d.draft);
  machineForm(d);
  const footerButtons b = footer(d, config::Validate(*d.draft), CfgPath, loading);
  close = b.cancel || close;

  if ((b.ok || b.apply) && !close && configApply(b.ok)) close = b.ok;
  if (close) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace quev::app
