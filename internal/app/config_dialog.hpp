// The machine configuration dialog's state and the rules it names machines and path checks by.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "config/config.hpp"
#include "imgui.h"

namespace quev::app {

// The host folders of a machine, in the order the dialog shows and checks them.
inline constexpr std::array<std::string_view, 3> kHosts = {"FM1", "FM2", "BM"};

// The last check of one host path.
struct hostStat {
  bool checked = false;  // checked since the path was last edited
  size_t models = 0;
  std::optional<common::Error> err;
};

struct configDialog {
  bool needOpen = false;
  std::optional<config::Config> draft;  // the copy being edited
  int sel = 0;                          // selected machine; nothing is selected in an empty list
  std::array<hostStat, 3> stat;         // FM1, FM2, BM of the selected machine
  std::string errMsg;                   // the last failed OK or Apply, shown untranslated

  // Closed and forgotten: no open request, no draft, no message.
  void forget() { *this = configDialog{}; }
  // The selected machine of the draft, or nullptr.
  config::Machine* selected();
  // Checks the selected machine's three paths; nothing without a selection.
  void recheck();

  // The list's operations; each selects what it made and checks it.
  void select(int index);  // another machine of the list
  void add();              // a new machine named uniqueName
  bool canRemove() const;  // more than one machine
  void remove();
  bool canDuplicate() const;  // a machine is selected
  void duplicate();
  // The path of host 0, 1 or 2 was edited: its status is unknown until the next check.
  void pathEdited(size_t host) { stat[host].checked = false; }
};

// A host path's status line and its colour (the theme's textDim, textErr or textOK).
struct statusLine {
  std::string text;
  ImVec4 col;
};
statusLine statusText(bool checked, size_t models, const std::optional<common::Error>& err);

// "cfg.newName" with the first n = 1, 2, ... whose name no machine has, ignoring case.
std::string uniqueName(const config::Config& draft);

// name + " (n)" with the first n = 2, 3, ... that no machine has, ignoring case.
std::string uniqueCopyName(const config::Config& draft, std::string_view name);

// Paints the last item as selected: the selection colour with text in selectionText, frame
// padding plus 2 px from its left edge, centred vertically.
void paintSelected(std::string_view text);

}  // namespace quev::app
