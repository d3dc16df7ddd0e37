// Section headers, check boxes, drop-downs and text fields in the classic look.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quev::ui {

// Full-width collapsing header in the face colour with a raised edge; open by default.
bool Section(std::string_view caption, std::string_view id);
// The same, closed by default.
bool SectionClosed(std::string_view caption, std::string_view id);

// Check box with a sunken square; true when toggled.
bool Check(std::string_view caption, std::string_view id, bool& value);

// Label column and drop-down; an index out of range shows an empty field. True when another
// item was chosen.
bool Combo(std::string_view label, std::string_view id, int& index, std::span<const std::string> items);
// The same, but true for any item chosen, the shown one included (a shown item can stand for a
// value it does not hold).
bool ComboPick(std::string_view label, std::string_view id, int& index, std::span<const std::string> items);

// Label column and single-line text field with a grey hint while empty; true on every edit.
bool InputText(std::string_view label, std::string_view id, std::string& text, std::string_view hint);

}  // namespace quev::ui
