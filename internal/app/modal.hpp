// What the shell's modal dialogs share: a centred fixed-size modal window, its frame and caption
// bar, the caption's close box, and closing a modal from anywhere in the frame.
#pragma once

#include <string_view>

#include "imgui.h"

namespace quev::app {

// Centres the modal name on the main viewport at size (both set every frame) with the window
// padding, and begins it without title bar, resizing, moving, scroll bar or saved settings
// (plus extra flags). True when it is open: the caller ends it with ImGui::EndPopup.
bool beginModal(const char* name, ImVec2 size, ImVec2 padding, ImGuiWindowFlags extra = 0);

// The raised panel edge around the current window and an active caption bar with title from
// 3 px inside its left, top and right edges, 20u high.
void modalFrame(std::string_view title);

// The caption's close box "x", 16u x 14u, 18u left of the caption bar's right end and 6 px
// below the window's top; true when pressed.
bool modalCloseBox(std::string_view id, bool enabled);

// Closes the modal window name: inside it directly, elsewhere through the open popups.
void closeModal(std::string_view name);

}  // namespace quev::app
