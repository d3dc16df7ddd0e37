// User exclusion regions: validity, list edits and erasing them from the masks.
#include "golden/user_mask.hpp"

#include <cmath>

namespace quev::golden {

std::string_view String(Target t) { return t == Target::SR ? "sr" : "metal"; }

std::optional<Target> ParseTarget(std::string_view s) {
  if (s == "metal") return Target::Metal;
  if (s == "sr") return Target::SR;
  return std::nullopt;
}

namespace {
bool Finite(const Pt& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
}  // namespace

bool Region::Valid() const {
  if (Target != Target::Metal && Target != Target::SR) return false;
  switch (Shape.Kind) {
    case ShapeKind::Rect:
    case ShapeKind::Ellipse:
      return Finite(Shape.P0) && Finite(Shape.P1) && Shape.P0.X != Shape.P1.X && Shape.P0.Y != Shape.P1.Y;
    case ShapeKind::Polygon:
      if (Shape.Points.size() < kMinPolygonVertices || Shape.Points.size() > kMaxPolygonVertices) return false;
      for (const Pt& p : Shape.Points)
        if (!Finite(p)) return false;
      return true;
  }
  return false;
}

UserMask UserMask::With(const Region& r) const {
  UserMask out = Clone();
  if (r.Valid() && out.Regions.size() < kMaxRegions) out.Regions.push_back(r.Clone());
  return out;
}

UserMask UserMask::Without(int64_t i) const {
  UserMask out = Clone();
  if (i >= 0 && i < static_cast<int64_t>(out.Regions.size())) out.Regions.erase(out.Regions.begin() + i);
  return out;
}

UserMask UserMask::WithoutTarget(Target t) const {
  UserMask out;
  for (const Region& r : Regions)
    if (r.Target != t) out.Regions.push_back(r.Clone());
  return out;
}

int64_t UserMask::Count(Target t) const {
  int64_t n = 0;
  for (const Region& r : Regions) n += r.Target == t;
  return n;
}

namespace {

// Clears, in list order, the set pixels the regions of target t cover.
int64_t EraseRegions(Mask& m, const UserMask& user, Target t) {
  int64_t erased = 0;
  for (const Region& r : user.Regions) {
    if (r.Target != t) continue;
    CoveredRuns(r.Shape, m.W, m.H, [&](int64_t y, int64_t x0, int64_t x1) {
      uint8_t* row = m.Pix.data() + y * m.W;
      for (int64_t x = x0; x < x1; ++x) {
        erased += row[x] != 0;
        row[x] = 0;
      }
    });
  }
  return erased;
}

void ApplyTarget(const MaskPtr& in, const UserMask& user, Target t, MaskPtr& out, int64_t& erased) {
  out = in;
  erased = 0;
  if (in == nullptr || !in->Valid() || user.Count(t) == 0) return;
  auto copy = std::make_shared<Mask>(in->Clone());
  erased = EraseRegions(*copy, user, t);
  out = std::move(copy);
}

}  // namespace

UserApplied ApplyUser(const MaskPtr& metal, const MaskPtr& sr, const UserMask& user) {
  UserApplied a;
  ApplyTarget(metal, user, Target::Metal, a.Metal, a.MetalErased);
  ApplyTarget(sr, user, Target::SR, a.SR, a.SRErased);
  return a;
}

}  // namespace quev::golden
