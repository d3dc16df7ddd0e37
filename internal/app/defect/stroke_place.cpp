// Placement of one hand-drawn stroke from the page's brush settings.
#include <memory>

#include "app/defect/defect_panel.hpp"

namespace quev::app::defect {
namespace {

// NaN counts as 0: a restored colour never leaves 0..1 on a placed stroke.
double unit(double c) { return c > 1 ? 1 : c > 0 ? c : 0; }

// The amplitude, edge and colour fields shared by every placed defect stroke; takes a seed.
core::DefectStroke brushStroke(DefectPanel& p, core::DefectKind kind) {
  core::DefectStroke s;
  s.Kind = kind;
  s.Amplitude = p.amplitude;
  switch (p.amplitude) {
    case core::AmplitudeRelative:
      s.RelativePct = p.relativePct;
      break;
    case core::AmplitudeTarget:
      s.TargetGv = kind == core::DefectBright ? p.targetBright : p.targetDark;
      s.HasTarget = true;
      break;
    default:
      s.DeltaGv = p.deltaGv;
      break;
  }
  s.Softness = p.softness;
  s.Profile = p.profile;
  s.Grain = p.grain;
  s.Seed = p.strokeSeed++;
  if (p.useColor) {
    s.HasColor = true;
    s.Color = {unit(p.color[0]), unit(p.color[1]), unit(p.color[2])};
  }
  return s;
}

core::DefectKind kindOf(bool bright) { return bright ? core::DefectBright : core::DefectDark; }

// Lines, rectangles and ellipses keep their two points in the order given, not sorted.
core::DefectStroke twoPoint(core::DefectStroke s, core::DefectShape shape, double x0, double y0, double x1, double y1,
                            double r) {
  s.Shape = shape;
  s.X = x0;
  s.Y = y0;
  s.X2 = x1;
  s.Y2 = y1;
  s.Radius = r;
  return s;
}

void append(DefectPanel& p, strokeEntry e) {
  p.strokes.push_back(std::move(e));
  ++p.renderRev;
  p.requestRun();
}

void appendDefect(DefectPanel& p, core::DefectStroke s) {
  append(p, strokeEntry{std::make_shared<core::DefectStroke>(std::move(s)), nullptr, true, false});
}

}  // namespace

void DefectPanel::placeSpot(double x, double y, double r) {
  if (tool == toolForeign || tool == toolContamination) {
    auto s = std::make_shared<core::SceneStroke>();
    s->Shape = core::ShapeSpot;
    s->X = x;
    s->Y = y;
    s->Radius = r;
    if (tool == toolForeign) {
      s->Mode = core::SceneMaterial;
      s->Material = foreignMaterial;
    } else {
      s->Mode = core::SceneTexture;
      s->Factor = contaminationFact;
    }
    append(*this, strokeEntry{nullptr, std::move(s), true, false});
    return;
  }
  core::DefectStroke s = brushStroke(*this, kindOf(tool == toolBrightSpot));
  s.Shape = core::ShapeSpot;
  s.X = x;
  s.Y = y;
  s.Radius = r;
  appendDefect(*this, std::move(s));
}

void DefectPanel::placeLine(double x0, double y0, double x1, double y1) {
  appendDefect(*this, twoPoint(brushStroke(*this, kindOf(tool == toolBrightLine)), core::ShapeLine, x0, y0, x1, y1,
                               radius));
}

void DefectPanel::placeRect(double x0, double y0, double x1, double y1) {
  appendDefect(*this, twoPoint(brushStroke(*this, kindOf(tool == toolBrightRect)), core::ShapeRect, x0, y0, x1, y1, 0));
}

void DefectPanel::placeFrame(ui::FrameKind kind, const std::vector<core::Point>& points, double x0, double y0,
                             double x1, double y1) {
  core::DefectStroke s = brushStroke(*this, frameKind);
  if (kind == ui::FramePolygon) {
    s.Shape = core::ShapePolygon;
    s.Points = points;
    if (!points.empty()) {
      s.X = points.front().X;
      s.Y = points.front().Y;
    }
    appendDefect(*this, std::move(s));
    return;
  }
  appendDefect(*this, twoPoint(std::move(s), kind == ui::FrameEllipse ? core::ShapeEllipse : core::ShapeRect, x0, y0,
                               x1, y1, 0));
}

}  // namespace quev::app::defect
