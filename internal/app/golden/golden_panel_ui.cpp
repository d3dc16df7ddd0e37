// The golden page's two columns and its Ctrl+Z key.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/golden/defect_link.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_panel.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/tables.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::golden {
namespace {

// A row of tool buttons that wrap; the index clicked, or -1.
template <class Caption>
int toolRow(int n, const Caption& caption, const char* const* ids, int selected) {
  int clicked = -1;
  for (int i = 0; i < n; ++i) {
    const std::string c = caption(i);
    if (i > 0) ui::WrapSameLine(c);
    if (ui::ToolButton(c, ids[i], i == selected)) clicked = i;
  }
  return clicked;
}

struct namedColor {
  const char* name;
  Rgb rgb;
};
constexpr namedColor kColors[] = {
    {"magenta", {255, 0, 255}}, {"red", {255, 0, 0}}, {"yellow", {255, 255, 0}},
    {"cyan", {0, 255, 255}},    {"blue", {0, 128, 255}},
};

constexpr const char* kMorphNames[] = {"open", "close", "erode", "dilate"};

}  // namespace

void GoldenPanel::handleKeys() {
  goldenBoard* b = board();
  if (!b || !a->Viewer || !a->Viewer->Hovered()) return;
  // The library has no letter keys: Z is read by its GLFW code; a held key repeats.
  if (ImGui::GetIO().KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_Z, true)) b->Undo();
}

void GoldenPanel::goldenStatus() {
  goldenBoard& b = *board();
  const float top = ImGui::GetCursorPosY();
  // Confirm or Generate lengthens the message under the pointer's column: the block keeps the
  // height of its longest state, so the sections below never move.
  const float width = ImGui::GetContentRegionAvail().x;
  if (width != statusW) {
    statusW = width;
    statusH = 0;
  }
  float status = 0, message = 0;
  for (const char* k : {"golden.status.busy", "golden.status.saved", "golden.status.unsaved"})
    status = std::max(status, ui::NoteHeight(T(k)));
  const boardMessage m = b.Message();
  for (const char* k : {"golden.msg.auto", "golden.msg.fallback", "golden.msg.loaded", "golden.msg.saved",
                        "golden.msg.mismatch", "golden.msg.error"})
    message = std::max(message, ui::NoteHeight(T(k, "dir", b.Dir(), "msg", m.text)));
  statusH = std::max(statusH, status + message);

  if (b.Busy())
    ui::Note(T("golden.status.busy"));
  else if (b.Confirmed())
    ui::Note(T("golden.status.saved"));
  else
    ui::Warn(T("golden.status.unsaved"));
  if (!m.key.empty()) {
    const std::string text = T(m.key, "dir", b.Dir(), "msg", m.text);
    if (m.err)
      ui::Warn(text);
    else
      ui::Note(text);
  }
  statusH = std::max(statusH, ImGui::GetCursorPosY() - top);
  ImGui::SetCursorPosY(top + statusH);
}

void GoldenPanel::goldenSource() {
  goldenBoard& b = *board();
  if (!ui::Section(T("golden.section.source"), "golden-source")) return;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("golden.channel").c_str());
  ImGui::SameLine();
  static const char* const kIDs[] = {"golden-ch-r", "golden-ch-g", "golden-ch-b"};
  static const char* const kNames[] = {"R", "G", "B"};
  const int ch = toolRow(3, [](int i) { return std::string(kNames[i]); }, kIDs, b.Channel());
  if (ch >= 0 && ch != b.Channel()) b.SetChannel(ch);
}

void GoldenPanel::goldenRange() {
  goldenBoard& b = *board();
  if (!ui::Section(T("golden.section.range"), "golden-range")) return;
  const grayRange r = b.Range();
  int lo = r.lo, hi = r.hi;
  bool out = r.out;
  bool changed = false;
  if (ui::ToolButton(T("golden.range.in"), "golden-range-in", !out) && out) {
    out = false;
    changed = true;
  }
  const std::string outside = T("golden.range.out");
  ui::WrapSameLine(outside);
  if (ui::ToolButton(outside, "golden-range-out", out) && !out) {
    out = true;
    changed = true;
  }
  if (ui::SliderInputInt(T("golden.range.low"), "golden-lo", lo, 0, 255)) {
    changed = true;
    hi = std::max(hi, lo);
  }
  if (ui::SliderInputInt(T("golden.range.high"), "golden-hi", hi, 0, 255)) {
    changed = true;
    lo = std::min(lo, hi);
  }
  // One request per frame; the board merges what waits.
  if (changed) b.SetRange(lo, hi, out);
}

void GoldenPanel::goldenAction() {
  if (!ui::Section(T("golden.section.action"), "golden-action")) return;
  static const char* const kTools[] = {"golden.tool.point", "golden.tool.add", "golden.tool.erase"};
  static const char* const kToolIDs[] = {"golden-tool-point", "golden-tool-add", "golden-tool-erase"};
  const int t = toolRow(3, [](int i) { return T(kTools[i]); }, kToolIDs, tool);
  if (t >= 0) setTool(static_cast<goldenTool>(t));
  if (tool != goldenToolPointer) {
    static const char* const kShapes[] = {"golden.shape.rect", "golden.shape.ellipse", "golden.shape.polygon"};
    static const char* const kShapeIDs[] = {"golden-shape-rect", "golden-shape-ellipse", "golden-shape-pen"};
    const int s = toolRow(3, [](int i) { return T(kShapes[i]); }, kShapeIDs, frame.Kind());
    if (s >= 0) setShape(static_cast<ui::FrameKind>(s));
  }
  if (tool == goldenToolAdd) {
    ui::SliderInputInt(T("golden.add.minGV"), "golden-mingv", minGV, 0, 255);
    ui::Note(T("golden.add.minGV.hint"));
  }
  if (tool != goldenToolPointer && frame.Kind() == ui::FramePolygon) ui::Note(T("golden.polygon.hint"));
}

void GoldenPanel::goldenArea() {
  if (!ui::Section(T("golden.section.area"), "golden-area")) return;
  ui::SliderInputInt(T("golden.area.min"), "golden-area-min", areaMin, 2, 5000);
  ui::Check(T("golden.area.fill"), "golden-area-fill", areaFill);
  if (ui::Button(T("golden.apply"), "golden-area-apply")) applyArea();
}

void GoldenPanel::goldenMorph() {
  if (!ui::Section(T("golden.section.morph"), "golden-morph")) return;
  for (int i = 0; i < 4; ++i) {
    const std::string name = kMorphNames[i];
    ImGui::TextUnformatted(T("golden.morph." + name).c_str());
    ui::SliderInputInt(T("golden.morph.n"), "golden-morph-n-" + name, morphN[static_cast<size_t>(i)], 1, 64);
    if (ui::Button(T("golden.apply"), "golden-morph-apply-" + name)) applyMorph(i);
  }
}

void GoldenPanel::goldenPadding() {
  goldenBoard& b = *board();
  if (!ui::Section(T("golden.section.padding"), "golden-padding")) return;
  int pad = b.Padding();
  if (ui::SliderInputInt(T("golden.padding"), "golden-padding", pad, 0, 64)) b.SetPadding(pad);
  ui::Note(T("golden.padding.hint"));
  int inset = b.SRInset();
  if (ui::SliderInputInt(T("golden.srInset"), "golden-srinset", inset, 0, 64)) b.SetSRInset(inset);
  ui::Note(T("golden.srInset.hint"));
}

void GoldenPanel::goldenDisplay() {
  goldenBoard& b = *board();
  if (!ui::Section(T("golden.section.display"), "golden-display")) return;
  goldenView v = b.View();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("golden.display.color").c_str());
  ImGui::SameLine();
  bool first = true;
  for (const namedColor& c : kColors) {
    const std::string caption = T(std::string("golden.color.") + c.name);
    if (!first) ui::WrapSameLine(caption);
    first = false;
    if (ui::ToolButton(caption, std::string("golden-color-") + c.name, v.Color == c.rgb)) v.Color = c.rgb;
  }
  ui::SliderInputInt(T("golden.display.opacity"), "golden-opacity", v.Opacity, 0, 100);
  ui::Check(T("golden.display.mask"), "golden-show-mask", v.ShowMask);
  ui::Check(T("golden.display.band"), "golden-show-band", v.ShowBand);
  ui::Check(T("golden.display.sr"), "golden-show-sr", v.ShowSR);
  if (!(v == b.View())) b.SetView(v);
  ui::Note(T("golden.display.note"));
}

void GoldenPanel::goldenFileRow() {
  goldenBoard& b = *board();
  const std::string undo = T("golden.undo"), autoGen = T("golden.auto"), save = T("golden.save"),
                    load = T("golden.load");
  if (ui::ButtonSized(undo, "golden-undo", ImVec2(0, 0), b.CanUndo())) b.Undo();
  ui::WrapSameLine(autoGen);
  if (ui::Button(autoGen, "golden-auto")) b.Auto();
  ui::WrapSameLine(save);
  // Without a model both fail, and the board shows nothing for it.
  if (ui::Button(save, "golden-save")) (void)b.Save();
  ui::WrapSameLine(load);
  if (ui::Button(load, "golden-load")) (void)b.Load();
}

void GoldenPanel::goldenNext() {
  if (!board()->Ready()) return;
  const float w = std::max(ImGui::GetContentRegionAvail().x, ui::sc(120));
  if (ui::ButtonSized(T("golden.next"), "golden-next", ImVec2(w, ui::sc(44)), true) && !a->ShowPage(kOpInspectPageID))
    a->ShowPage(kDefectPageID);
}

void GoldenPanel::DrawLeft() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("golden.title").c_str());
  ImGui::Separator();
  if (!board()) {
    ui::Note(T("golden.title"));
    return;
  }
  handleKeys();
  ui::Note(T("golden.intro"));
  goldenStatus();
  goldenSource();
  goldenRange();
  goldenAction();
  goldenArea();
  goldenMorph();
  goldenPadding();
  goldenDisplay();
  goldenFileRow();
  goldenNext();
}

void GoldenPanel::DrawRight() {
  for (const char* k : {"golden.help.1", "golden.help.2", "golden.help.3", "golden.help.4"}) ui::Note(T(k));
  ImGui::Separator();
  const goldenBoard* b = board();
  if (!b) return;
  ui::KVTable("golden-stats", statRows());
  if (const auto& geo = b->Geometry())
    ui::Note(T(geo->registered ? "golden.stat.registered" : "golden.stat.notRegistered"));
}

}  // namespace quev::app::golden
