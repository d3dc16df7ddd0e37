// The defect page's focus: which material the sub-tabs chose and the defects that match it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/defect/stroke_entry.hpp"
#include "inspect/report.hpp"

namespace quev::app::defect {

// The inspection material of the focus target: sr for SR, metal otherwise.
inspect::Material focusMaterial(const defectFocus& f);
bool match(const defectFocus& f, const inspect::Defect& d);
// "Metal" or "SR", in every language.
const char* focusName(quev::golden::Target t);

// The defects of one material: both polarities, bright, dark.
struct focusCounts {
  int64_t all = 0, bright = 0, dark = 0;
};
focusCounts countFocus(const inspect::Report* rep, inspect::Material m);

// Indices, ascending, of the report's defects that match the focus.
std::vector<int> matchingRows(const inspect::Report* rep, const defectFocus& f);

// The translated name of a polarity filter.
std::string focusPolName(int p);

}  // namespace quev::app::defect
