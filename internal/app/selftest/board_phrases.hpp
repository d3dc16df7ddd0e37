// What the golden board, user-mask and focus steps do alike: the theme and language they start
// from, confirming the alignment boxes, the automatic mask, running and re-arming the inspection,
// and the masks and counts their checks read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/defect/defect_panel.hpp"
#include "app/golden/golden_board.hpp"
#include "app/selftest.hpp"
#include "golden/mask.hpp"

namespace quev::app::selftest {

// Dark theme, Chinese.
void darkZh(App& a);
// The visible page "roi" as an alignment-box page confirms its boxes; nothing without it.
void confirmBoxes(Selftest& st);
// The board's automatic Metal mask; nothing without a board.
void autoMask(App& a);
// An inspection of the current capture; nothing without the defect page.
void runInspect(App& a);
// The alignment flow's boxes set again (disarming it) and a new defect run.
void disarmAndCapture(App& a);

// The App's golden board; none without one.
golden::goldenBoard* boardIn(App& a);

// Set pixels; 0 for none.
int64_t count(const quev::golden::MaskPtr& m);
// Both absent, or both present with the same size and pixels.
bool sameMask(const quev::golden::Mask* a, const quev::golden::Mask* b);
// The loaded scene's size; 0 x 0 without one.
int64_t sceneW(const App& a);
int64_t sceneH(const App& a);

// The defects of the report of one material.
int64_t materialCount(const inspect::Report* rep, inspect::Material m);

// "<step>: " and the message.
checkResult stepError(std::string_view step, std::string msg);
// "<step>: no golden board", "<step>: the board has no picture", "<step>: no derived masks".
checkResult noBoard(std::string_view step);
checkResult noPicture(std::string_view step);
checkResult noDerived(std::string_view step);
// "<step>: no defect page".
checkResult noDefectPage(std::string_view step);

}  // namespace quev::app::selftest
