// Registration and texts of the alignment pages.
#include "app/align/align_panel.hpp"

#include "app/align/flow_panel.hpp"
#include "app/align/flow_texts.hpp"
#include "app/registry.hpp"
#include "app/text_rows.hpp"
#include "app/text.hpp"

namespace quev::app::align {

void MergeTexts() {
  Messages({{"tab.align", "对位试验台"}}, {{"tab.align", "Align bench"}}, {{"tab.align", "정렬 시험대"}});
  MergeRows(flowTexts());
}

void RegisterAlignPanel() {
  registerPanel(2, [](App& a) { return std::make_unique<AlignPanel>(a); }, {Profile(kTeach)});
}

void RegisterAlignFlowPanels() {
  registerPanel(1, [](App& a) { return newAlignFlowPanel(a, false); }, {Profile(kTeach)});
  registerPanelFor(1, [](App& a) { return newAlignFlowPanel(a, true); }, {Profile(kTeach)},
                   {access::Role::Operator});
}

}  // namespace quev::app::align
