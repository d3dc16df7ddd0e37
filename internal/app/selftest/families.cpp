// Registration of this package's step families with the driver.
#include "app/selftest/families.hpp"

namespace quev::app::selftest {

void RegisterSelftestFamilies() {
  registerSelftestFamily("base", baseSteps);
  registerSelftestFamily("legacy", legacyStep);
  registerSelftestFamily("flow", flowSteps);
  registerSelftestFamily("roles", roleSteps);
  registerSelftestFamily("studio-roles", studioRoleSteps);
  registerSelftestFamily("profile", profileSteps);
  registerSelftestFamily("update", updateSteps);
  registerSelftestFamily("live", liveSteps);
  registerSelftestFamily("interact", interactSteps);
  registerSelftestFamily("bench", benchSteps);
  registerSelftestFamily("golden", goldenFamily);
  registerSelftestFamily("usermask", userMaskSteps);
  registerSelftestFamily("focus", focusSteps);
  registerSelftestFamily("colour", colourSteps);
  registerSelftestFamily("palette", paletteSteps);
  registerSelftestFamily("product", productSteps);
  registerSelftestFamily("background", backgroundTileSteps);
  registerSelftestFamily("manual", manualSteps);
  registerSelftestFamily("snap", snapSteps);
  registerSelftestFamily("studio", studioSteps);
}

}  // namespace quev::app::selftest
