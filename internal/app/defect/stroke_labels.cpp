// Labels and outline colours of the page's strokes.
#include "app/defect/stroke_labels.hpp"

#include <algorithm>
#include <cmath>

#include "app/colors.hpp"
#include "app/text.hpp"
#include "inspect/params.hpp"
#include "ui/labels.hpp"

namespace quev::app::defect {
namespace {

// Rounded half away from zero; "—" for a value that is not a finite number.
std::string whole(double v) {
  if (!std::isfinite(v)) return "—";
  return ui::F(0, std::round(v) + 0.0);  // + 0.0 turns -0 into 0
}

std::string amplitudeText(const core::DefectStroke& s) {
  const bool dark = s.Kind == core::DefectDark;
  switch (s.Amplitude) {
    case core::AmplitudeRelative:
      return (dark ? "\u2212" : "+") + whole(s.RelativePct) + "%";
    case core::AmplitudeTarget:
      return "→" + whole(s.HasTarget ? s.TargetGv : dark ? 0.0 : 255.0);
    default:
      return "Δ" + whole(s.DeltaGv);
  }
}

}  // namespace

std::string strokeLabelBase(const core::DefectStroke& s) {
  const std::string kind = T(s.Kind == core::DefectDark ? "defect.kind.dark" : "defect.kind.bright");
  const std::string amp = amplitudeText(s);
  const std::string x = ui::F(0, s.X), y = ui::F(0, s.Y), x2 = ui::F(0, s.X2), y2 = ui::F(0, s.Y2);
  switch (s.Shape) {
    case core::ShapeLine:
      return T("defect.stroke.line", "kind", kind, "r", ui::F(1, s.Radius), "amp", amp, "x", x, "y", y, "x2", x2, "y2",
               y2);
    case core::ShapeRect:
      return T("defect.stroke.rect", "kind", kind, "amp", amp, "x", x, "y", y, "x2", x2, "y2", y2);
    case core::ShapeEllipse:
      return T("defect.stroke.ellipse", "kind", kind, "amp", amp, "x", x, "y", y, "x2", x2, "y2", y2);
    case core::ShapePolygon:
      return T("defect.stroke.polygon", "kind", kind, "amp", amp, "n", s.Points.size(), "x", x, "y", y);
    default:
      return T("defect.stroke.spot", "kind", kind, "r", ui::F(1, s.Radius), "amp", amp, "x", x, "y", y);
  }
}

std::string strokeLabel(const core::DefectStroke& s) {
  std::string out = strokeLabelBase(s);
  if (s.HasColor)
    out += T("defect.stroke.colorSuffix", "r", ui::F(2, s.Color[0]), "g", ui::F(2, s.Color[1]), "b",
             ui::F(2, s.Color[2]));
  return out;
}

std::string sceneStrokeLabel(const core::SceneStroke& s) {
  const std::string x = ui::F(0, s.X), y = ui::F(0, s.Y);
  if (s.Mode == core::SceneMaterial)
    return T("defect.stroke.foreign", "material", inspect::String(static_cast<inspect::Material>(s.Material % 4)), "x",
             x, "y", y);
  return T("defect.stroke.contamination", "factor", ui::F(2, s.Factor), "x", x, "y", y);
}

std::string entryLabel(const strokeEntry& e) {
  if (e.gv) return strokeLabel(*e.gv);
  if (e.scene) return sceneStrokeLabel(*e.scene);
  return {};
}

uint32_t colorOutline(double r, double g, double b) {
  // fmax passes over a NaN component.
  const double top = std::fmax(r, std::fmax(g, b));
  if (!(top > 0)) return colGrey;
  auto channel = [top](double c) -> uint32_t {
    const double v = c / top;
    if (!(v > 0)) return 0;
    return static_cast<uint32_t>(std::min(255.0, std::floor(v * 255 + 0.5)));
  };
  return 0xff000000u | channel(b) << 16 | channel(g) << 8 | channel(r);
}

}  // namespace quev::app::defect
