// Identifier prefixes and suffixes of the widgets: the library identifier is the widget's own
// identifier behind these, never its caption, so captions can change with the language.
#pragma once

#include <string_view>

namespace quev::ui::ids {

inline constexpr std::string_view kSection = "###sec-";
inline constexpr std::string_view kCheck = "###chk-";
inline constexpr std::string_view kField = "##";  // combo, text field, tab and segment buttons
inline constexpr std::string_view kButton = "##btn-";
inline constexpr std::string_view kTool = "##tool-";
inline constexpr std::string_view kTrackbar = "##tb-";
inline constexpr std::string_view kSliderEdit = "-edit";  // "##" id "-edit"
inline constexpr std::string_view kSliderInput = "-in";   // "##" id "-in"
inline constexpr std::string_view kGroupScope = "gb-";

}  // namespace quev::ui::ids
