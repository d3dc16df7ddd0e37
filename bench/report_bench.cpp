// One headless frame of a million-row report table, reusing the cached width and measuring again
// (figures: nothing else draws this table).
#ifdef QUEV_BENCH_HAS_ui
#include <string>
#include <vector>

#include "pair.hpp"
#include "ui/headless.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"

namespace quev::bench {
namespace {

void TableFrame(benchmark::State& st, bool measure) {
  ui::HeadlessContext ctx(1600, 1000);
  ui::ApplyTheme("light");
  const std::vector<std::string> headers = {"#", "Material", "Area", "Box", "Mean"};
  auto cell = [](int r, int c) -> std::string {
    switch (c) {
      case 0: return std::to_string(r + 1);
      case 1: return r % 3 == 0 ? "metal" : "sr";
      case 2: return std::to_string(r * 7 % 1000);
      case 3: return std::to_string(r % 640) + "," + std::to_string(r % 480);
      default: return std::to_string(r % 256) + ".5";
    }
  };
  auto frame = [&] {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(600, 500));
      ImGui::Begin("report", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      benchmark::DoNotOptimize(ui::DataTable("defects", headers, 1000000, 400, cell, 17));
      ImGui::End();
    });
  };
  frame();  // the table settles its columns
  for (auto _ : st) {
    if (measure) ui::tableWidths.clear();
    frame();
  }
  ui::tableWidths.clear();
}

void CachedWidth(benchmark::State& st) { TableFrame(st, false); }
void MeasuredWidth(benchmark::State& st) { TableFrame(st, true); }
BENCHMARK(CachedWidth)->Name("datatable/1000000-rows")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasuredWidth)->Name("datatable/1000000-rows-measured")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quev::bench
#endif
