// Trackbar sliders with a value read-out, their Ctrl+click edit mode and slider-plus-field rows.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quev::ui {

// Sliders shown as a numeric field instead of a trackbar (entered with Ctrl + click); an
// identifier stays until its slider is drawn again and leaves edit mode.
extern std::set<std::string, std::less<>> sliderEditing;

// An invisible button of width × height with a groove and a thumb; while held the position
// follows the mouse. Returns (moved, position in 0..1).
std::pair<bool, double> trackbar(std::string_view id, double position, float width, float height);

// Label column, trackbar and a read-out column of 58u, or the edit field in edit mode. format
// is a printf format for one double (integer sliders: "%d"); null or empty reads out F(v, 2).
bool sliderCore(std::string_view label, std::string_view id, double& value, double min, double max,
                const char* format, bool integer, float extraWidth);

// Label column and trackbar only, leaving extraWidth free on the right.
bool sliderFieldCore(std::string_view label, std::string_view id, double& value, double min, double max,
                     bool integer, float extraWidth);

bool SliderF64(std::string_view label, std::string_view id, double& value, double min, double max,
               const char* format = nullptr);
bool SliderInt(std::string_view label, std::string_view id, int& value, int min, int max);

// Trackbar and a 64u numeric field beside it; a typed value is clamped and applied when the field
// is left (Enter, Tab, a click elsewhere), Escape keeps the old one; the trackbar applies at once.
bool SliderInputF64(std::string_view label, std::string_view id, double& value, double min, double max,
                    const char* format = nullptr);
bool SliderInputInt(std::string_view label, std::string_view id, int& value, int min, int max);

}  // namespace quev::ui
