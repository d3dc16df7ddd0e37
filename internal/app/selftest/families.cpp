// Registration of this package's step families with the driver.
#include "app/selftest/families.hpp"

#include "app/defect/defect_panel.hpp"

namespace quev::app::selftest {

namespace {

// "live" has no actions yet; a dialling teach program still stops following while it runs.
std::vector<selftestStep> liveFollowOff(Selftest& st) {
  if (st.a.profile == kStudio || !st.a.live || !st.a.live->cli) return {};
  if (auto* dp = defect::defectPanelOf(&st.a)) dp->liveFollow = false;
  return {};
}

}  // namespace

void RegisterSelftestFamilies() {
  registerSelftestFamily("base", baseSteps);
  registerSelftestFamily("legacy", legacyStep);
  registerSelftestFamily("flow", flowSteps);
  registerSelftestFamily("roles", roleSteps);
  registerSelftestFamily("studio-roles", studioRoleSteps);
  registerSelftestFamily("profile", profileSteps);
  registerSelftestFamily("live", liveFollowOff);
  registerSelftestFamily("interact", interactSteps);
  registerSelftestFamily("bench", benchSteps);
  registerSelftestFamily("golden", goldenFamily);
  registerSelftestFamily("usermask", userMaskSteps);
  registerSelftestFamily("focus", focusSteps);
}

}  // namespace quev::app::selftest
