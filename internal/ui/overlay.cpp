// Overlay: the page's drawing operations in image coordinates over the viewer's canvas.
#include <algorithm>
#include <cmath>

#include "ui/viewer.hpp"
#include "ui/viewer_dash.hpp"

namespace quev::ui {
namespace {

constexpr float kMinRectPx = 3;
constexpr float kMinCircleRadius = 1.5f;

// Widens [lo, hi] to at least kMinRectPx around its centre.
void AtLeast(float& lo, float& hi) {
  if (hi - lo >= kMinRectPx) return;
  const float c = (lo + hi) * 0.5f;
  lo = c - kMinRectPx * 0.5f;
  hi = c + kMinRectPx * 0.5f;
}

}  // namespace

namespace detail {

std::vector<std::pair<double, double>> DashSpans(double a0, double a1, double lo, double hi) {
  std::vector<std::pair<double, double>> out;
  if (!std::isfinite(a0) || !std::isfinite(a1)) return out;
  if (a0 < lo - kDashMargin) a0 += std::floor((lo - kDashMargin - a0) / kDashPeriod) * kDashPeriod;
  const double stop = std::min(a1, hi + kDashMargin);
  for (double a = a0; a < stop; a += kDashPeriod) out.emplace_back(a, std::min(a1, a + kDashLength));
  return out;
}

}  // namespace detail

ImVec2 Overlay::ToScreen(double x, double y) const {
  return ImVec2(float(Min.x + v->panX_ + x * v->zoom_), float(Min.y + v->panY_ + y * v->zoom_));
}

double Overlay::Scale() const { return v->zoom_; }

bool Overlay::Visible(double x, double y, double w, double h) const {
  ImVec2 a = ToScreen(x, y), b = ToScreen(x + w, y + h);
  const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return !(x1 < Min.x || y1 < Min.y || x0 > Max.x || y0 > Max.y);
}

void Overlay::Rect(double x, double y, double w, double h, ImU32 col, float thickness) const {
  ImVec2 a = ToScreen(x, y), b = ToScreen(x + w, y + h);
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  AtLeast(x0, x1);
  AtLeast(y0, y1);
  DL->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), col, 0, 0, thickness);
}

void Overlay::FillRect(double x, double y, double w, double h, ImU32 col) const {
  ImVec2 a = ToScreen(x, y), b = ToScreen(x + w, y + h);
  DL->AddRectFilled(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)), col);
}

void Overlay::DashedRect(double x, double y, double w, double h, ImU32 col, float thickness) const {
  ImVec2 a = ToScreen(x, y), b = ToScreen(x + w, y + h);
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  auto horizontal = [&](double yy) {
    if (yy < Min.y - detail::kDashEdgeSlack || yy > Max.y + detail::kDashEdgeSlack) return;
    for (auto [s, e] : detail::DashSpans(x0, x1, Min.x, Max.x))
      DL->AddLine(ImVec2(float(s), float(yy)), ImVec2(float(e), float(yy)), col, thickness);
  };
  auto vertical = [&](double xx) {
    if (xx < Min.x - detail::kDashEdgeSlack || xx > Max.x + detail::kDashEdgeSlack) return;
    for (auto [s, e] : detail::DashSpans(y0, y1, Min.y, Max.y))
      DL->AddLine(ImVec2(float(xx), float(s)), ImVec2(float(xx), float(e)), col, thickness);
  };
  horizontal(y0);
  horizontal(y1);
  vertical(x0);
  vertical(x1);
}

void Overlay::Line(double x0, double y0, double x1, double y1, ImU32 col, float thickness) const {
  DL->AddLine(ToScreen(x0, y0), ToScreen(x1, y1), col, thickness);
}

void Overlay::Circle(double cx, double cy, double r, ImU32 col, float thickness) const {
  const float radius = std::max(float(r * v->zoom_), kMinCircleRadius);
  DL->AddCircle(ToScreen(cx, cy), radius, col, 0, thickness);
}

void Overlay::Text(double x, double y, float dx, float dy, ImU32 col, std::string_view text) const {
  ImVec2 p = ToScreen(x, y);
  DL->AddText(ImVec2(p.x + dx, p.y + dy), col, text.data(), text.data() + text.size());
}

ImRect Overlay::Label(double x, double y, float dx, float dy, ImU32 col, std::string_view text,
                      const ImRect* avoid) const {
  const float pad = 2;
  const ImVec2 p = ToScreen(x, y), size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  ImVec2 at(p.x + dx, p.y + dy);
  ImRect r(at.x - pad, at.y, at.x + size.x + pad, at.y + size.y);
  if (avoid && r.Overlaps(*avoid)) {
    r.TranslateY(avoid->Max.y + 1 - r.Min.y);
    at.y = r.Min.y;
  }
  DL->AddRectFilled(r.Min, r.Max, kLabelBacking);
  DL->AddText(at, col, text.data(), text.data() + text.size());
  return r;
}

void Overlay::DragBox(double x0, double y0, double x1, double y1, ImU32 col) const {
  DashedRect(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0), col, 1);
}

}  // namespace quev::ui
