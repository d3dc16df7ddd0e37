// The exclusion regions' overlay in one headless frame, worst case in view: 256 polygons of
// 4096 vertices none of which the one-pixel thinning leaves out (goal at most 16 ms), and 256
// rectangles (goal under 0.5 ms). No OpenCV side.
#ifdef QUEV_BENCH_HAS_app_defect
#include <memory>
#include <vector>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/defect/user_mask.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_board_access.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "pair.hpp"
#include "teach_page.hpp"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::bench {
namespace {

namespace g = quev::golden;

constexpr int kW = 1200, kH = 900;

// Polygon i: a comb across the picture whose teeth are 20 px high, so that consecutive
// vertices stay far apart at zoom 1.
g::Region Comb(int i) {
  g::Region r;
  r.Target = i % 2 ? g::Target::SR : g::Target::Metal;
  r.Shape.Kind = g::ShapeKind::Polygon;
  for (size_t k = 0; k < g::kMaxPolygonVertices; ++k)
    r.Shape.Points.push_back({10 + double(k) * 0.27, 20 + 3.0 * i + double(k % 2) * 20});
  return r;
}

g::Region Box(int i) {
  const double x = 20 + (i % 16) * 70.0, y = 20 + (i / 16) * 52.0;
  return {i % 2 ? g::Target::SR : g::Target::Metal, {g::ShapeKind::Rect, {x, y}, {x + 60, y + 44}, {}}};
}

void OverlayFrame(benchmark::State& st, bool polygons) {
  TeachPage tp(kW, kH);
  auto& a = tp.a;
  auto& ctx = tp.ctx;
  const auto& scene = tp.scene;
  // A ready board: a Metal mask and a derived set of its revision.
  using boardState = app::golden::detail::goldenBoardAccess;
  auto board = app::golden::newGoldenBoard(*a);
  boardState::scene(*board) = scene;
  boardState::metal(*board) = std::make_shared<const g::Mask>();
  auto d = std::make_shared<app::golden::goldenDerived>();
  d->rev = boardState::rev(*board);
  d->material.assign(size_t(kW) * kH, core::kMaterialMetal);
  boardState::derived(*board) = d;
  for (int i = 0; i < int(g::kMaxRegions); ++i)
    boardState::user(*board).Regions.push_back(polygons ? Comb(i) : Box(i));
  a->golden = std::move(board);
  app::defect::DefectPanel page(*a, app::defect::defectModeInspect);
  a->Viewer->SetImage(kW, kH, ui::RGBABuffer(size_t(kW) * kH * 4, 0));
  a->Viewer->ZoomOn(kW / 2.0, kH / 2.0, 1);
  size_t vertices = 0;
  auto frame = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kW + 16, kH + 16));
    ImGui::Begin("centre", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    a->Viewer->Draw([&](ui::Overlay& o) { app::defect::userMaskOverlay(page, o); }, {});
    ImGui::End();
  };
  for (int i = 0; i < 3; ++i) ctx.Frame(frame);
  for (auto _ : st) {
    ImDrawData* dd = ctx.Frame(frame);
    vertices = size_t(dd->TotalVtxCount);
  }
  st.counters["vertices"] = double(vertices);
}

Registrar reg([] {
  AddFigure("usermask-overlay/256-polygons-4096-goal-16ms", [](benchmark::State& st) { OverlayFrame(st, true); });
  AddFigure("usermask-overlay/256-rects-goal-0.5ms", [](benchmark::State& st) { OverlayFrame(st, false); });
});

}  // namespace
}  // namespace quev::bench
#endif
