// The list of pages and text tables, in the order the registry and the lookup rely on.
#include "app/startup/startup.hpp"

#include "app/align/align_panel.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_texts.hpp"
#include "app/light/light_panel.hpp"
#include "app/light/light_texts.hpp"
#include "app/package.hpp"
#include "app/selftest/families.hpp"
#include "app/studio/live_texts.hpp"
#include "app/studio/services.hpp"
#include "app/text_rows.hpp"
#include "ui/palette.hpp"

namespace quev::app::startup {

void StartUp() {
  initPackage();  // includes the shell's texts, which come first
  align::MergeTexts();
  defect::MergeTexts();
  golden::MergeTexts();
  studio::MergeTexts();

  // Registration order decides the order of pages with equal order numbers.
  MergeRows(ui::paletteTexts);
  MergeRows(light::lightTexts);

  align::RegisterAlignPanel();       // align
  align::RegisterAlignFlowPanels();  // roi, op-align
  defect::RegisterDefectPanels(studio::NewServices);  // defect (teach), defect (studio)
  golden::RegisterGoldenPanel();     // golden
  light::RegisterLightPanel();       // light
  defect::RegisterOpInspectPanel();  // op-inspect

  selftest::RegisterSelftestFamilies();
}

}  // namespace quev::app::startup
