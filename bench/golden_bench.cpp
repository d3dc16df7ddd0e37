// Golden mask morphology and the area filter against OpenCV at the same thread count.
#ifdef QUEV_BENCH_HAS_golden
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/parallel.hpp"
#include "golden/mask.hpp"
#include "golden/morph.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  // A board-like mask: textured picture thresholded into blobs with edges.
  auto pic = std::make_shared<core::GrayImage>(TestImage(w, h));
  auto mask = std::make_shared<golden::Mask>(golden::Threshold(pic->Data, w, h, 128, 255, false));
  for (int r : {1, 16, 256}) {
    AddPair("erode-" + std::to_string(r),
            [mask, r](benchmark::State& st) {
              for (auto _ : st) benchmark::DoNotOptimize(golden::Erode(*mask, r));
            },
            [mask, r](benchmark::State& st) {
              cv::setNumThreads(common::Workers());
              cv::Mat src(static_cast<int>(mask->H), static_cast<int>(mask->W), CV_8UC1,
                          const_cast<uint8_t*>(mask->Pix.data()));
              cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
              cv::Mat dst;
              for (auto _ : st) {
                cv::erode(src, dst, k);
                benchmark::DoNotOptimize(dst.data);
              }
            });
  }
});

}  // namespace
}  // namespace quev::bench
#endif
