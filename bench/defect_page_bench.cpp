// The defect page: the tinted packing of a test view against OpenCV's blend under a mask, and
// one whole frame of the page (sub-tabs, both columns, the parameters window) with a
// 5,000-defect report, whose goal is at most 20 ms.
#ifdef QUEV_BENCH_HAS_app_defect
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "common/parallel.hpp"
#include "imgui.h"
#include "pair.hpp"
#include "teach_page.hpp"
#include "ui/headless.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/tabs.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::bench {
namespace {

void FrameOfThePage(benchmark::State& st) {
  TeachPage tp(512, 384);
  auto& a = tp.a;
  auto& ctx = tp.ctx;
  app::defect::DefectPanel page(*a, app::defect::defectModeInspect);
  auto rep = ManyDefects(5000, [](size_t) { return inspect::Rect{1, 2, 12, 7}; });
  for (size_t i = 0; i < rep->Defects.size(); ++i) rep->Defects[i].Rules = static_cast<uint8_t>(i % 8);
  page.lastReport = rep;
  page.paramsOpen = true;
  auto frame = [&] { DrawDefectPage(page); };
  for (int i = 0; i < 3; ++i) ctx.Frame(frame);
  for (auto _ : st) benchmark::DoNotOptimize(ctx.Frame(frame));
}

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  auto img = std::make_shared<core::GrayImage>(TestImage(w, h));
  auto mask = std::make_shared<quev::golden::Mask>();
  mask->W = w;
  mask->H = h;
  mask->Pix.resize(static_cast<size_t>(w * h));
  for (size_t i = 0; i < mask->Pix.size(); ++i) mask->Pix[i] = (i / 977) % 3 == 0;
  const std::array<uint8_t, 3> col{255, 0, 255};
  AddPair(
      "pack-tint/" + std::to_string(w) + "x" + std::to_string(h),
      [img, mask, col](benchmark::State& st) {
        for (auto _ : st) {
          auto buf = app::defect::PackGrayTint(*img, mask.get(), 35, col);
          benchmark::DoNotOptimize(buf.data());
          ui::PutRGBA(std::move(buf));
        }
      },
      [img, mask, col](benchmark::State& st) {
        cv::setNumThreads(common::Workers());
        cv::Mat src(static_cast<int>(h), static_cast<int>(w), CV_8UC1, img->Data.data());
        cv::Mat m(static_cast<int>(h), static_cast<int>(w), CV_8UC1, mask->Pix.data());
        cv::Mat rgba, blended, colour(static_cast<int>(h), static_cast<int>(w), CV_8UC4,
                                      cv::Scalar(col[0], col[1], col[2], 255));
        for (auto _ : st) {
          cv::cvtColor(src, rgba, cv::COLOR_GRAY2RGBA);
          cv::addWeighted(rgba, 0.65, colour, 0.35, 0, blended);
          blended.copyTo(rgba, m);
          benchmark::DoNotOptimize(rgba.data);
        }
      });
  AddFigure("defect-frame/5000-defects-goal-20ms", FrameOfThePage);
});

}  // namespace
}  // namespace quev::bench
#endif
