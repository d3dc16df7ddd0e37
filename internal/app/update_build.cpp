// The update settings the published build fixes (CMake cache settings of internal/app).
#include "app/update_state.hpp"

#ifndef QUEV_UPDATE_URL_DEFAULT
#define QUEV_UPDATE_URL_DEFAULT ""
#endif
#ifndef QUEV_UPDATE_KEY
#define QUEV_UPDATE_KEY ""
#endif
#ifndef QUEV_UPDATE_TEST_KEYS
#define QUEV_UPDATE_TEST_KEYS 0
#endif

namespace quev::app {

updateBuild builtUpdateSettings() { return {QUEV_UPDATE_URL_DEFAULT, QUEV_UPDATE_KEY, QUEV_UPDATE_TEST_KEYS != 0}; }

}  // namespace quev::app
