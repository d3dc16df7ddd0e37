// Line breaks for text that mixes Chinese, Korean and Latin: between any two CJK characters and
// at spaces, never inside a run of Latin letters and digits, never before closing punctuation.
#pragma once

#include <string>
#include <string_view>

struct ImFont;

namespace quev::ui {

// The text with line breaks put in so that each line is at most width wide in font at size; the
// spaces at a break are dropped and existing line breaks stay. A single run wider than a line
// stays whole on a line of its own.
std::string WrapText(const ImFont* font, float size, std::string_view text, float width);

}  // namespace quev::ui
