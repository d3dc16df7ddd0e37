// Registration of the defect pages.
#include "app/defect/defect_panel.hpp"

#include "app/registry.hpp"

namespace quev::app::defect {

std::unique_ptr<DefectPanel> newDefectPanel(App& app, Mode mode) { return std::make_unique<DefectPanel>(app, mode); }

void RegisterDefectPanels() {
  registerPanel(4, [](App& a) { return newDefectPanel(a, Mode::Inspect); }, {Profile(kTeach)});
  registerPanel(1, [](App& a) { return newDefectPanel(a, Mode::Synth); }, {Profile(kStudio)});
}

void RegisterOpInspectPanel() {
  registerPanelFor(4, [](App& a) { return std::make_unique<OpInspectPanel>(a); }, {Profile(kTeach)},
                   {access::Role::Operator});
}

}  // namespace quev::app::defect
