// The studio's scenario section: the file path, autosave switch, save and load.
#include <string>

#include "app/defect/defect_panel.hpp"
#include "app/studio/scenario.hpp"
#include "app/text.hpp"
#include "common/utf8.hpp"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"

namespace quev::app::studio {

void drawScenarioSection(defect::DefectPanel& p) {
  ensureScenarioDefaults(p);
  defect::scenarioState& sc = p.studio.scen;
  if (ui::Section(T("studio.section.scenario"), "studio-scen")) {
    ui::Note(T("studio.scen.note"));
    if (ui::InputText(T("studio.scen.path"), "studio-scen-path", sc.path, T("studio.scen.pathHint")))
      sc.pathAuto = false;
    ui::Check(T("studio.scen.remember"), "studio-scen-remember", sc.remember);
    const std::string save = T("studio.scen.save"), load = T("studio.scen.load");
    if (ui::Button(save, "studio-scen-save")) {
      const std::string path(common::Trim(sc.path));
      if (auto st = saveScenario(p, path); !st) sc.message("studio.scen.error", st.error().Message(), true);
      else sc.message("studio.scen.saved", path, false);
    }
    ui::WrapSameLine(load);
    if (ui::Button(load, "studio-scen-load")) {
      const scenarioMsg m = loadScenario(p, std::string(common::Trim(sc.path)));
      sc.message(m.key, m.text, m.err);
    }
  }
  if (sc.msgKey.empty()) return;
  const std::string line = T(sc.msgKey, "msg", sc.msgText);
  if (sc.msgErr) ui::Warn(line);
  else ui::Note(line);
}

}  // namespace quev::app::studio
