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
std::vector<selftestStep> updateSteps(Selftest& st);
std::vector<selftestStep> liveSteps(Selftest& st);
std::vector<selftestStep> interactSteps(Selftest& st);
std::vector<selftestStep> benchSteps(Selftest& st);
// The golden board steps, then its two end-to-end steps.
std::vector<selftestStep> goldenFamily(Selftest& st);
std::vector<selftestStep> goldenSteps(Selftest& st);
std::vector<selftestStep> goldenEndToEnd(Selftest& st);
std::vector<selftestStep> userMaskSteps(Selftest& st);
std::vector<selftestStep> focusSteps(Selftest& st);
// The defect page's colour and inspection steps, the palette and selection steps, the product,
// defaults and edge-margin steps.
std::vector<selftestStep> colourSteps(Selftest& st);
std::vector<selftestStep> paletteSteps(Selftest& st);
std::vector<selftestStep> productSteps(Selftest& st);
std::vector<selftestStep> backgroundTileSteps(Selftest& st);
std::vector<selftestStep> manualSteps(Selftest& st);
// The capture steps; building them points the capture jobs' work folders at the output folder.
std::vector<selftestStep> snapSteps(Selftest& st);
std::vector<selftestStep> studioSteps(Selftest& st);

// Start-up: registers the families above with the driver.
void RegisterSelftestFamilies();

}  // namespace quev::app::selftest
