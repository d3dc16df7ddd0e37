// The defect page's overlay: one headless frame of the viewer drawing a 5,000-defect report
// (3,000 boxes, 200 labels) and 200 stroke outlines, beside the same frame without the report;
// goal: at most 2 ms between the two.
#ifdef QUEV_BENCH_HAS_app_defect
#include "app/defect/defect_panel.hpp"
#include "imgui.h"
#include "pair.hpp"
#include "teach_page.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 1200, kH = 900;

// A synthesis page with 200 strokes of every shape on a viewer that shows the whole picture.
struct overlayRig {
  TeachPage tp{kW, kH, "studio"};
  std::unique_ptr<app::defect::DefectPanel> page;

  explicit overlayRig(bool report) {
    page = std::make_unique<app::defect::DefectPanel>(*tp.a, app::defect::defectModeSynth);
    for (int i = 0; i < 200; ++i) {
      auto s = std::make_shared<core::DefectStroke>();
      s->Shape = static_cast<core::DefectShape>(i % 5);
      s->X = 20 + (i * 53) % 1100;
      s->Y = 20 + (i * 29) % 800;
      s->X2 = s->X + 30;
      s->Y2 = s->Y + 20;
      s->Radius = 3 + i % 7;
      if (s->Shape == core::ShapePolygon) s->Points = {{s->X, s->Y}, {s->X2, s->Y}, {s->X, s->Y2}};
      s->HasColor = i % 4 == 0;
      s->Color = {1, 0.5, 0};
      page->strokes.push_back({s, nullptr, i % 9 != 0, false});
    }
    if (report) {
      auto rep = ManyDefects(5000, [](size_t i) {
        return inspect::Rect{static_cast<int64_t>((i * 37) % 1150), static_cast<int64_t>((i * 53) % 850), 30, 20};
      });
      page->lastReport = rep;
    }
    tp.a->Viewer->SetImage(static_cast<int>(kW), static_cast<int>(kH), ui::RGBABuffer{});
    for (int i = 0; i < 3; ++i) Frame();
  }

  ImDrawData* Frame() {
    return tp.ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1600, 1000));
      ImGui::Begin("centre", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      tp.a->Viewer->Draw([this](ui::Overlay& o) { page->Overlay(o); }, {});
      ImGui::End();
    });
  }
};

Body Frames(bool report) {
  return [report](benchmark::State& st) {
    overlayRig rig(report);
    ImDrawData* last = nullptr;
    for (auto _ : st) benchmark::DoNotOptimize(last = rig.Frame());
    st.counters["vertices"] = last ? last->TotalVtxCount : 0;
  };
}

// The second column is the frame without a report, not an OpenCV call.
Registrar reg([] { AddPair("defect-overlay/3000", Frames(true), Frames(false)); });

}  // namespace
}  // namespace quev::bench
#endif
