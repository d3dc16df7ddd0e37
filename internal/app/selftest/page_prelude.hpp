// What the capture, background, tile, studio and manual steps share: finding the defect page,
// the step that works on it and a quiet red channel. Showing the page and the light prelude are
// the defect steps' (defect_values.hpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/defect/defect_panel.hpp"
#include "app/selftest.hpp"
#include "app/selftest/defect_values.hpp"

namespace quev::app::selftest {

// The first visible page "defect" as a defect page; none when it is missing or of another kind.
defect::DefectPanel* defectPage(const App& a);
// The check's error when the page is missing: `<step>: page "defect" not found`.
checkResult missingDefectPage(std::string_view step);
// A step whose enter action and check work on the defect page: without the page the enter does
// nothing and the check fails with missingDefectPage. No check given: the step has none.
using pageEnter = std::function<void(App&, defect::DefectPanel&)>;
using pageCheck = std::function<checkResult(Selftest&, defect::DefectPanel&)>;
selftestStep defectPageStep(std::string name, pageEnter enter, pageCheck check = {});

// Red channel, no sensor noise, the parameters window closed.
void quietRed(defect::DefectPanel& p);

}  // namespace quev::app::selftest
