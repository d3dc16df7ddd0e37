// The "UserMask" section of the inspection page's left column: the shape tools, the region
// list and the clear and confirm buttons.
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/user_mask.hpp"
#include "app/golden/golden_board.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/tables.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {

namespace g = quev::golden;

namespace {

struct shapeButton {
  const char* key;
  const char* id;
  ui::FrameKind kind;
};
constexpr shapeButton kShapeButtons[] = {
    {"golden.shape.rect", "defect-um-rect", ui::FrameRect},
    {"golden.shape.ellipse", "defect-um-ellipse", ui::FrameEllipse},
    {"golden.shape.polygon", "defect-um-pen", ui::FramePolygon},
};

void shapeTools(DefectPanel& p) {
  const char* name = userMaskTargetName(p.focus.target);
  ui::Note(T("defect.usermask.target", "name", name));
  bool first = true;
  for (const shapeButton& b : kShapeButtons) {
    const std::string caption = T(b.key);
    if (!first) ui::WrapSameLine(caption);
    first = false;
    const bool on = p.um.active && p.um.frame.Kind() == b.kind;
    if (!ui::ToolButton(caption, b.id, on)) continue;
    if (on) {
      userMaskStop(p);
      continue;
    }
    // The toolkit fixes a frame tool's kind when it is made.
    p.um.frame = ui::NewFrameTool(b.kind);
    p.um.active = true;
    p.a.SetHint(T("defect.usermask.hint", "name", name));
  }
}

void regionList(golden::goldenBoard& board) {
  const auto& regions = board.UserMask().Regions;
  const int n = static_cast<int>(regions.size());
  for (int i = 0; i < std::min(n, kUserMaskListRows); ++i) {
    ImGui::PushID(i);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(userMaskRegionLabel(i, regions[static_cast<size_t>(i)]).c_str());
    ImGui::SameLine();
    if (ui::Button(T("defect.usermask.delete"), "defect-um-del")) board.RemoveUserRegion(i);
    ImGui::PopID();
  }
  if (n > kUserMaskListRows) ui::Note(T("defect.usermask.more", "n", n - kUserMaskListRows));
}

void clearButtons(golden::goldenBoard& board) {
  const g::UserMask& um = board.UserMask();
  const bool metal = um.Count(g::Target::Metal) > 0;
  const bool sr = um.Count(g::Target::SR) > 0;
  if (metal && ui::Button(T("defect.usermask.clear.metal"), "defect-um-clear-metal"))
    board.ClearUserMask(g::Target::Metal, false);
  if (sr) {
    const std::string caption = T("defect.usermask.clear.sr");
    if (metal) ImGui::SameLine();
    if (ui::Button(caption, "defect-um-clear-sr")) board.ClearUserMask(g::Target::SR, false);
  }
  if (!um.Empty()) {
    const std::string caption = T("defect.usermask.clear.all");
    if (metal || sr) ImGui::SameLine();
    if (ui::Button(caption, "defect-um-clear-all")) board.ClearUserMask(g::Target::Metal, true);
  }
}

}  // namespace

void drawUserMaskSection(DefectPanel& p) {
  golden::goldenBoard* board = userBoard(p);
  if (!board) return;
  if (!ui::Section("UserMask", "defect-usermask")) {
    if (p.um.active) userMaskStop(p);
    return;
  }
  ui::Note(T("defect.usermask.note"));
  if (!board->Ready()) {
    ui::Note(T("defect.usermask.wait"));
    return;
  }
  if (userMaskDrawable(p))
    shapeTools(p);
  else
    ui::Note(T("defect.usermask.wait"));
  regionList(*board);
  if (auto d = board->Derived()) {
    const std::string removed = T("defect.usermask.removed");
    ui::KVTable("defect-um-kv", {{"Metal", fmt::format("{} {}", d->userMetalPx, removed)},
                                 {"SR", fmt::format("{} {}", d->userSRPx, removed)}});
  }
  clearButtons(*board);
  if (ui::Button(T("defect.usermask.save"), "defect-um-save")) (void)board->Save();
  ui::Note(T(board->Confirmed() ? "defect.usermask.saved" : "defect.usermask.unsaved"));
  if (board->Busy()) ui::Note(T("defect.usermask.busy"));
}

}  // namespace quev::app::defect
