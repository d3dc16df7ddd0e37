// The lighting page on the viewer: dragging out the measurement box, drawing it, and the
// grey value under the pointer.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/colors.hpp"
#include "app/light/light_panel.hpp"

namespace quev::app::light {

bool LightPanel::Pointer(const ui::PointerEvent& e) {
  switch (e.Kind) {
    case ui::PointerPress:
      dragging = true;
      dragStart = dragCur = core::Point{e.X, e.Y};
      break;
    case ui::PointerDrag:
      if (dragging) dragCur = core::Point{e.X, e.Y};
      break;
    case ui::PointerRelease: {
      // A release without its press (the page was hidden or reloaded meanwhile) spans nothing.
      if (!dragging) break;
      dragging = false;
      const core::Rect r{std::min(dragStart.X, e.X), std::min(dragStart.Y, e.Y), std::abs(e.X - dragStart.X),
                         std::abs(e.Y - dragStart.Y)};
      if (r.W >= 1 && r.H >= 1) {
        measure = r;
        requestMeasure();
      }
      break;
    }
    case ui::PointerRightClick:
      break;
  }
  return true;
}

void LightPanel::Overlay(ui::Overlay& o) {
  if (dragging) {
    o.DragBox(dragStart.X, dragStart.Y, dragCur.X, dragCur.Y, colYellow);
  } else if (measure) {
    o.DashedRect(measure->X, measure->Y, measure->W, measure->H, colYellow, 1.5f);
  }
}

std::string LightPanel::Hover(int x, int y) {
  const model::Scene* s = a.Scene.get();
  if (!s || x < 0 || y < 0 || x >= s->W || y >= s->H) return {};
  const auto i = static_cast<int64_t>(y) * s->W + x;
  if (a.ShowMaterial) {
    if (static_cast<size_t>(i) >= s->Material.size()) return {};
    return "MAT " + std::string(materialName(s->Material[static_cast<size_t>(i)]));
  }
  const core::LightScene& ls = s->Light;
  if (ls.Width != s->W || static_cast<size_t>(i) >= ls.Material.size() || static_cast<size_t>(i) >= ls.Texture.size())
    return {};
  // The current light, not the last render's: the text follows an edit at once.
  auto grey = [&](int ch) {
    return std::to_string(core::ClampByte(core::LinearValue(core::NewChannelTransfer(a.Light, ch), ls, i)));
  };
  if (a.Display == kDisplayRGB) return "GV R" + grey(core::CameraRed) + " G" + grey(core::CameraGreen) + " B" + grey(core::CameraBlue);
  return "GV " + grey(a.CameraChannel());
}

}  // namespace quev::app::light
