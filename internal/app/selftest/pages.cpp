// Page helpers of the self-test steps.
#include "app/selftest/pages.hpp"

#include "app/text.hpp"

namespace quev::app::selftest {

bool gotoPage(App& a, std::string_view id) {
  for (size_t i = 0; i < a.panels.size(); ++i) {
    if (a.panels[i]->ID() != id) continue;
    a.switchTab(static_cast<int>(i));
    a.panels[i]->Selftest();
    return true;
  }
  return false;
}

std::string pageIDs(const App& a) {
  std::string s;
  for (const Panel* p : a.panels) {
    if (!s.empty()) s += ',';
    s += p->ID();
  }
  return s;
}

std::function<void(App&)> pageStep(std::string id) {
  return [id = std::move(id)](App& a) {
    // Every matching page in turn, by index: a hook never changes the list.
    for (size_t i = 0; i < a.panels.size(); ++i) {
      if (a.panels[i]->ID() != id) continue;
      a.switchTab(static_cast<int>(i));
      a.panels[i]->Selftest();
    }
  };
}

int panelIndex(const std::vector<Panel*>& list, std::string_view id) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->ID() == id) return static_cast<int>(i);
  return -1;
}

int indexOfPanel(const std::vector<Panel*>& list, const Panel* p) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == p) return static_cast<int>(i);
  return -1;
}

void setThemeLang(App& a, std::string_view theme, std::string_view lang) {
  if (!theme.empty()) a.theme = std::string(theme);
  if (!lang.empty()) SetLang(lang);
}

std::string roleName(access::Role r) { return std::string(access::String(r)); }

}  // namespace quev::app::selftest
