// The step families this package binds, and their registration with the driver.
#pragma once

#include <vector>

#include "app/selftest.hpp"

namespace quev::app::selftest {

std::vector<selftestStep> baseSteps(Selftest& st);
std::vector<selftestStep> legacyStep(Selftest& st);
std::vector<selftestStep> flowSteps(Selftest& st);
std::vector<selftestStep> roleSteps(Selftest& st);
std::vector<selftestStep> studioRoleSteps(Selftest& st);
std::vector<selftestStep> profileSteps(Selftest& st);
std::vector<selftestStep> interactSteps(Selftest& st);
std::vector<selftestStep> benchSteps(Selftest& st);
// The golden board steps, then its two end-to-end steps.
std::vector<selftestStep> goldenFamily(Selftest& st);
std::vector<selftestStep> goldenSteps(Selftest& st);
std::vector<selftestStep> goldenEndToEnd(Selftest& st);
std::vector<selftestStep> userMaskSteps(Selftest& st);
std::vector<selftestStep> focusSteps(Selftest& st);

// Start-up: registers the families above with the driver.
void RegisterSelftestFamilies();

}  // namespace quev::app::selftest
