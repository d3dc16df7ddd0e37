// One frame of a window program: jobs and ticks, then the fixed windows in their places, then
// the dialogs.
#include <malloc.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_layout.hpp"
#include "app/menus.hpp"
#include "app/modal.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/fonts.hpp"
#include "ui/labels.hpp"
#include "ui/palette.hpp"
#include "ui/primitives.hpp"
#include "ui/tabs.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/wrap.hpp"

namespace quev::app {
namespace {

constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus;
constexpr ImGuiWindowFlags kBar = kFixed | ImGuiWindowFlags_NoScrollbar;
constexpr ImGuiWindowFlags kStrip = kBar | ImGuiWindowFlags_NoBackground;

// Sets the next window's place and size, whatever the user or the GUI did with it.
void place(float x, float y, float w, float h) {
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
}

// A fixed window with its padding; end with ImGui::End and ImGui::PopStyleVar.
void beginFixed(const char* name, ImGuiWindowFlags flags, ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::Begin(name, nullptr, flags);
}

void endFixed() {
  ImGui::End();
  ImGui::PopStyleVar();
}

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

// A thin sunken status field with its text 6 px in, centred vertically and clipped 2 px inside.
void statusField(ImDrawList* dl, float x, float y0, float w, float y1, const std::string& text) {
  ui::DrawEdge(dl, ImVec2(x, y0), ImVec2(x + w, y1), ui::kEdgeThinSunken);
  if (text.empty()) return;
  const float th = ImGui::GetTextLineHeight();
  dl->PushClipRect(ImVec2(x + 2, y0), ImVec2(std::max(x + 2, x + w - 2), y1), true);
  dl->AddText(ImVec2(x + 6, y0 + (y1 - y0 - th) / 2), ui::TextColor(), text.data(), text.data() + text.size());
  dl->PopClipRect();
}

}  // namespace

std::vector<int> flowRows(const std::vector<float>& widths, float avail, float gap) {
  std::vector<int> rows;
  int row = 0;
  float x = 0;
  for (float w : widths) {
    if (x > 0 && x + gap + w > avail) {
      ++row;
      x = 0;
    }
    x += (x > 0 ? gap : 0) + w;
    rows.push_back(row);
  }
  return rows;
}

frameLayout computeLayout(float x0, float y0, float w, float h, float fh, float cap, bool focus, bool subTabs,
                          int toolRows) {
  frameLayout l;
  l.X0 = x0;
  l.Y0 = y0;
  l.W = w;
  l.H = h;
  l.fh = fh;
  l.cap = cap;
  l.Lw = focus ? 0 : ui::sc(340);
  l.Rw = focus ? 0 : ui::sc(380);
  // Margins: 8 at each side and 4 on each side of the viewer.
  const float room = w - 24 - kViewerShare * w;
  if (!focus && l.Lw + l.Rw > room) {
    const float k = std::max(0.0f, room) / (l.Lw + l.Rw);
    l.Lw = std::max(1.0f, std::floor(l.Lw * k));
    l.Rw = std::max(1.0f, std::floor(l.Rw * k));
  }
  l.Lc = focus ? 0 : std::max(l.Lw, ui::sc(kMinColumn));
  l.Rc = focus ? 0 : std::max(l.Rw, ui::sc(kMinColumn));
  l.toolRows = std::max(1, toolRows);
  l.toolH = ui::sc(34) * float(l.toolRows);
  l.T = y0 + cap + fh;
  l.tabsTop = l.T + l.toolH + 4;
  l.B1 = l.tabsTop + fh + 6;
  l.S = y0 + h - ui::sc(24);
  l.st = subTabs ? ui::sc(10) + fh : 0;
  l.C0 = l.B1 + 4 + l.st;
  l.C1 = l.S - 6;
  l.VL = l.Lw > 0 ? x0 + 8 + l.Lw + 4 : x0 + 8;
  l.VR = l.Rw > 0 ? x0 + w - 8 - l.Rw - 4 : x0 + w - 8;
  return l;
}

Panel* App::shownPanel() const { return Scene ? ActivePanel() : nullptr; }

void App::toggleFocus() {
  focusView = !focusView;
  if (Viewer) Viewer->Fit();
}

void App::Frame() {
  ++frame;
  if (frame % 60 == 0) {
    // Image buffers are mapped blocks of their own (hblkhd), outside the arena's figure.
    const struct mallinfo2 mi = mallinfo2();
    heapMB = static_cast<double>(mi.uordblks + mi.hblkhd) / double(1 << 20);
  }

  for (const JobTiming& t : Jobs.Poll()) {
    if (selftest) timings[t.Key].push_back(t.Ms);
    if (t.Key != "load") elapsedMs = t.Ms;
  }
  tickPanels();
  tickUpdate();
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
    ImGui::Begin("##left", nullptr, column(l.Lw, l.Lc));
    if (page) page->DrawLeft();
    ImGui::End();
  }
  if (l.Rw > 0) {
    place(X0 + W - 8 - l.Rw, l.C0, l.Rw, l.C1 - l.C0);
    ImGui::Begin("##right", nullptr, column(l.Rw, l.Rc));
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
}

void App::drawMenuBar(float x, float y, float w) {
  if (!chrome.on) {
    if (ImGui::BeginMainMenuBar()) {
      menuItems();
      ImGui::EndMainMenuBar();
    }
    return;
  }
  place(x, y + ui::sc(22), w, ImGui::GetFrameHeight());
  beginFixed("##menubar", kBar | ImGuiWindowFlags_MenuBar, ImVec2(0, 0));
  if (ImGui::BeginMenuBar()) {
    menuItems();
    ImGui::EndMenuBar();
  }
  endFixed();
}

void App::menuItems() {
  // A menu item with the hover highlight over its label and shortcut.
  auto item = [](const std::string& label, std::string_view shortcut = "", bool checked = false) {
    const std::string sc(shortcut);
    const bool hit = ImGui::MenuItem(label.c_str(), sc.empty() ? nullptr : sc.c_str(), checked);
    ui::HotText(label, sc);
    return hit;
  };
  auto menu = [](const std::string& title) {
    if (!ImGui::BeginMenu(title.c_str())) return false;
    ui::HotText(title, "");
    return true;
  };

  for (const menuPlan& m : menusFor(role)) {
    if (!menu(T(m.title))) continue;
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

statusTexts App::statusFields() const {
  statusTexts s;
  s.hint = hint;
  ui::noteGlyphs(hint);
  if (Jobs.AnyBusy()) s.hint = T("status.busy") + (hint.empty() ? "" : "  " + hint);
  s.xy = "XY —";
  s.gv = "GV —";
  if (viewerDrawn && Scene && Viewer && Viewer->Mouse().Inside) {
    const int px = static_cast<int>(Viewer->Mouse().X), py = static_cast<int>(Viewer->Mouse().Y);
    char buf[48];
    std::snprintf(buf, sizeof buf, "XY %d, %d", px, py);
    s.xy = buf;
    if (Panel* p = shownPanel()) {
      std::string hv = p->Hover(px, py);
      if (!hv.empty()) s.gv = std::move(hv);
    }
  }
  s.zoom = T("status.zoom", "pct", ui::F(0, (Viewer ? Viewer->Zoom() : 1.0) * 100));
  s.elapsed = elapsedMs > 0 ? T("status.elapsed", "ms", ui::F(1, elapsedMs)) : T("status.elapsedNone");
  char rate[64];
  std::snprintf(rate, sizeof rate, "%.0f fps | heap %.0f MB", double(ImGui::GetIO().Framerate), heapMB);
  s.rate = rate;
  return s;
}

std::string App::centerMessage() const {
  if (role == access::Role::None) return T("login.locked");
  // Only administrators have the configuration menu the full text points to.
  if (!loadErr.empty() && errKey == "msg.noModels" && role != access::Role::Admin)
    return T("msg.noModels.operator", "msg", loadErr);
  if (!loadErr.empty()) return T(errKey, "msg", loadErr);
  return T("status.loading");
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

void App::drawStatus(float x, float y, float w, float h) {
  place(x, y, w, h);
  beginFixed("##status", kBar, ImVec2(0, 0));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float y0 = y + 2, y1 = y + h - 2;

  statusTexts t = statusFields();
  const std::string &xy = t.xy, &gv = t.gv, &zoom = t.zoom, &elapsed = t.elapsed, &rate = t.rate;
  const float xyW = ImGui::CalcTextSize("XY 00000, 00000").x + 16;
  const float gvW = std::max(ui::sc(130), ImGui::CalcTextSize(gv.c_str()).x + 16);
  const float zoomW = ui::sc(100), elapsedW = ui::sc(130);
  const float rateW = ImGui::CalcTextSize("999 fps | heap 9999 MB").x + 16;
  const float hintW = std::max(0.0f, w - xyW - gvW - zoomW - elapsedW - rateW - 10);

  std::string& hintText = t.hint;
  // Too narrow to show a single glyph: only the field.
  if (hintW < 4) hintText.clear();

  float fx = x;
  statusField(dl, fx, y0, hintW, y1, hintText);
  fx += hintW + 2;
  statusField(dl, fx, y0, xyW, y1, xy);
  fx += xyW + 2;
  statusField(dl, fx, y0, gvW, y1, gv);
  fx += gvW + 2;
  statusField(dl, fx, y0, zoomW, y1, zoom);
  fx += zoomW + 2;
  statusField(dl, fx, y0, elapsedW, y1, elapsed);
  fx += elapsedW + 2;
  statusField(dl, fx, y0, rateW, y1, rate);

  const float cx = x + w - 14, cy = y + h - 14;
  dl->AddLine(ImVec2(cx + 2, cy + 12), ImVec2(cx + 12, cy + 13), ui::themePalette.shadow);
  dl->AddLine(ImVec2(cx + 3, cy + 13), ImVec2(cx + 13, cy + 14), ui::themePalette.highlight);
  endFixed();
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
