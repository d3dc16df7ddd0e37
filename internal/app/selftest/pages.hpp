// Page helpers of the self-test steps: showing a page, the visible page list, the theme and language.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace quev::app::selftest {

// Shows the first visible page with the ID and calls its self-test hook; false (and nothing
// changed) when no visible page has it.
bool gotoPage(App& a, std::string_view id);
// The visible pages' IDs in tab order, joined with ",".
std::string pageIDs(const App& a);
// An enter action that shows every visible page with the ID in turn, calling each hook.
std::function<void(App&)> pageStep(std::string id);
// Index of the first page with the ID, or of that very page object; -1 when absent.
int panelIndex(const std::vector<Panel*>& list, std::string_view id);
int indexOfPanel(const std::vector<Panel*>& list, const Panel* p);
// The theme text ("dark", "light") and the language, which changes only when its table exists.
void setThemeLang(App& a, std::string_view theme, std::string_view lang);
// A role or an alignment state as the messages print it.
std::string roleName(access::Role r);

}  // namespace quev::app::selftest
