// The "Manual control" section of the inspection page's left column.
#include <filesystem>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"

namespace quev::app::defect {

std::string DefectPanel::loadedNote() const {
  if (!user.img) return {};
  const std::string name = std::filesystem::path(user.path).filename().string();
  return T("defect.manual.srcImage", "name", fmt::format("{} ({}x{})", name, user.img->Width, user.img->Height));
}

void DefectPanel::drawManualSection() {
  if (!ui::Section(T("defect.section.manual"), "defect-manual")) return;
  bool on = manual;
  if (ui::Check(T("defect.manual.mode"), "manual-mode", on)) setManual(on);
  ui::Note(T("defect.manual.note"));
  const float height = ImGui::GetFrameHeight() + 2;
  const std::string load = T("defect.manual.loadImage"), inspect = T("defect.manual.inspect");
  if (ui::ButtonSized(load, "manual-load", ImVec2(ui::ButtonWidth(load), height), !a.Jobs.Busy("load-image")))
    pickAndLoadImage();
  ImGui::SameLine();
  if (ui::ButtonSized(inspect, "manual-inspect", ImVec2(ui::ButtonWidth(inspect), height),
                      a.Scene && !a.Jobs.Busy("defect")))
    requestInspect();
  if (user.img) {
    ui::Note(loadedNote());
    if (ui::Button(T("defect.manual.clear"), "manual-clear")) clearUserImage();
    ui::Note(T("defect.manual.learnNote"));
    if (viewKind != "test") ui::Note(T("defect.manual.noGolden"));
  }
  if (lastReport)
    ui::Note(T("defect.manual.done", "msg", std::to_string(lastReport->Defects.size())));
  else
    ui::Note(T("defect.manual.pending"));
  imgMsg.draw();
}

}  // namespace quev::app::defect
