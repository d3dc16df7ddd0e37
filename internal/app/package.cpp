// The shell package's start-up step.
#include "app/package.hpp"

#include "app/config_texts.hpp"
#include "app/golden_board.hpp"
#include "app/login_texts.hpp"
#include "app/profile_texts.hpp"
#include "app/registry.hpp"
#include "app/selftest.hpp"
#include "app/shell_texts.hpp"
#include "app/text.hpp"
#include "app/update_texts.hpp"
#include "ui/sliders.hpp"

namespace quev::app {

void initPackage() {
  ResetTexts();
  clearPanelRegistry();
  setGoldenBoardMaker({});
  ui::sliderEditing.clear();
  MergeShellTexts();
  MergeProfileTexts();
  MergeLoginTexts();
  MergeConfigTexts();
  MergeUpdateTexts();
  initSelftestSteps();
}

}  // namespace quev::app
