// The frame of the defect page's floating windows in the classic look.
#pragma once

#include <string_view>

namespace quev::app::defect {

struct dialogFrame {
  bool shown = false;   // what Begin answered; ImGui::End() follows in any case
  bool closed = false;  // the close button was pressed this frame
};

// A window without title bar, scroll bar, collapse or saved settings, window padding (10, 0),
// a raised edge, an active caption 20u high and a close button "x" at the caption's right end.
dialogFrame beginDialog(const char* name, std::string_view title, std::string_view closeId);
// The body from 10u right and 30u below the window's corner, 20u narrower and 40u lower;
// ImGui::EndChild() follows in any case.
bool beginDialogBody(const char* id);

}  // namespace quev::app::defect
