// Etched group boxes with a title in a gap of the frame.
#pragma once

#include <functional>
#include <string_view>

namespace quev::ui {

// Draws body as one group inside an etched frame titled title; label-column controls in the
// body leave groupInset = 10 px free on the right.
void GroupBox(std::string_view title, std::string_view id, const std::function<void()>& body);

}  // namespace quev::ui
