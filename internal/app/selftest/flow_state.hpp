// What the flow and role steps read alike of the defect page and the alignment-box pages.
#pragma once

#include <string>
#include <string_view>

#include "app/align/flow_panel.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/selftest.hpp"

namespace quev::app::selftest {

// "off", "working", "done" or "failed".
const char* stateName(defect::alignState s);
// Mean absolute difference of img from the page's channel rendered without warp, noise or strokes.
double nominalDiff(const App& a, const defect::DefectPanel& dp, const core::GrayImage& img);
// The page with the ID as an alignment-box page: among the visible pages, or among all.
align::AlignFlowPanel* flowPanel(Selftest& st, std::string_view id, bool visibleOnly);
// The defect page's alignment explained for the flow's box count.
std::string explanation(const App& a, const defect::DefectPanel& dp);

}  // namespace quev::app::selftest
