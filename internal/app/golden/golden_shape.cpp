// Frame results turned into golden shapes.
#include "app/golden/golden_shape.hpp"

namespace quev::app::golden {

namespace g = quev::golden;

g::Shape goldenShapeFromFrame(const ui::FrameResult& f) {
  g::Shape s;
  switch (f.Kind) {
    case ui::FramePolygon:
      s.Kind = g::ShapeKind::Polygon;
      s.Points.reserve(f.Points.size());
      for (const core::Point& p : f.Points) s.Points.push_back({p.X, p.Y});
      return s;
    case ui::FrameEllipse: s.Kind = g::ShapeKind::Ellipse; break;
    default: s.Kind = g::ShapeKind::Rect; break;
  }
  s.P0 = {f.P0.X, f.P0.Y};
  s.P1 = {f.P1.X, f.P1.Y};
  return s;
}

}  // namespace quev::app::golden
