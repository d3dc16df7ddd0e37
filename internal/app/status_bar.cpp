// The status bar's fields: hint, cursor position, grey value, zoom, elapsed time, frame rate and heap.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "app/frame_windows.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/fonts.hpp"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::app {
namespace {

// A thin sunken status field with its text 6 px in, centred vertically and clipped 2 px inside.
void statusField(ImDrawList* dl, float x, float y0, float w, float y1, const std::string& text) {
  ui::DrawEdge(dl, ImVec2(x, y0), ImVec2(x + w, y1), ui::kEdgeThinSunken);
  if (text.empty()) return;
  const float th = ImGui::GetTextLineHeight();
  dl->PushClipRect(ImVec2(x + 2, y0), ImVec2(std::max(x + 2, x + w - 2), y1), true);
  dl->AddText(ImVec2(x + 6, y0 + (y1 - y0 - th) / 2), ui::TextColor(), text.data(), text.data() + text.size());
  dl->PopClipRect();
}

}  // namespace

statusTexts App::statusFields() const {
  statusTexts s;
  s.hint = hint;
  ui::noteGlyphs(hint);
  if (Jobs.AnyBusy()) s.hint = T("status.busy") + (hint.empty() ? "" : "  " + hint);
  s.xy = "XY —";
  s.gv = "GV —";
  if (viewerDrawn && Scene && Viewer && Viewer->Mouse().Inside) {
    const int px = static_cast<int>(Viewer->Mouse().X), py = static_cast<int>(Viewer->Mouse().Y);
    char buf[48];
    std::snprintf(buf, sizeof buf, "XY %d, %d", px, py);
    s.xy = buf;
    if (Panel* p = shownPanel()) {
      std::string hv = p->Hover(px, py);
      if (!hv.empty()) s.gv = std::move(hv);
    }
  }
  s.zoom = T("status.zoom", "pct", ui::F(0, (Viewer ? Viewer->Zoom() : 1.0) * 100));
  s.elapsed = elapsedMs > 0 ? T("status.elapsed", "ms", ui::F(1, elapsedMs)) : T("status.elapsedNone");
  char rate[64];
  std::snprintf(rate, sizeof rate, "%.0f fps | heap %.0f MB", frameRate, heapMB);
  s.rate = rate;
  return s;
}

void App::drawStatus(float x, float y, float w, float h) {
  place(x, y, w, h);
  beginFixed("##status", kBar, ImVec2(0, 0));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float y0 = y + 2, y1 = y + h - 2;

  statusTexts t = statusFields();
  const std::string &xy = t.xy, &gv = t.gv, &zoom = t.zoom, &elapsed = t.elapsed, &rate = t.rate;
  const float xyW = ImGui::CalcTextSize("XY 00000, 00000").x + 16;
  const float gvW = std::max(ui::sc(130), ImGui::CalcTextSize(gv.c_str()).x + 16);
  const float zoomW = ui::sc(100), elapsedW = ui::sc(130);
  const float rateW = ImGui::CalcTextSize("999 fps | heap 9999 MB").x + 16;
  const float hintW = std::max(0.0f, w - xyW - gvW - zoomW - elapsedW - rateW - 10);

  std::string& hintText = t.hint;
  // Too narrow to show a single glyph: only the field.
  if (hintW < 4) hintText.clear();

  float fx = x;
  statusField(dl, fx, y0, hintW, y1, hintText);
  fx += hintW + 2;
  statusField(dl, fx, y0, xyW, y1, xy);
  fx += xyW + 2;
  statusField(dl, fx, y0, gvW, y1, gv);
  fx += gvW + 2;
  statusField(dl, fx, y0, zoomW, y1, zoom);
  fx += zoomW + 2;
  statusField(dl, fx, y0, elapsedW, y1, elapsed);
  fx += elapsedW + 2;
  statusField(dl, fx, y0, rateW, y1, rate);

  const float cx = x + w - 14, cy = y + h - 14;
  dl->AddLine(ImVec2(cx + 2, cy + 12), ImVec2(cx + 12, cy + 13), ui::themePalette.shadow);
  dl->AddLine(ImVec2(cx + 3, cy + 13), ImVec2(cx + 13, cy + 14), ui::themePalette.highlight);
  endFixed();
}

}  // namespace quev::app
