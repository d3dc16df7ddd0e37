// Blur and area downsampling against OpenCV.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/downsample.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

cv::Mat AsMat(const core::GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

Registrar reg([] {
  for (auto [w, h] : {std::pair<int64_t, int64_t>{1024, 768}, {5860, 4020}}) {
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    auto img = std::make_shared<core::GrayImage>(TestImage(w, h));
    const double sigma = 2.0;
    const int ksize = static_cast<int>(core::gaussianKernel(sigma).size());
    // The blur on every worker, and on one thread each.
    for (bool one : {false, true}) {
      AddPair((one ? "blur-1thread/" : "blur/") + size,
              [img, sigma, one](benchmark::State& st) {
                common::ScopedWorkers sw(one ? 1 : 0);
                for (auto _ : st) benchmark::DoNotOptimize(core::GaussianBlur(*img, sigma));
              },
              [img, sigma, ksize, one](benchmark::State& st) {
                cv::setNumThreads(one ? 1 : common::Workers());
                cv::Mat src = AsMat(*img), dst;
                for (auto _ : st) {
                  cv::GaussianBlur(src, dst, cv::Size(ksize, ksize), sigma, sigma, cv::BORDER_REPLICATE);
                  benchmark::DoNotOptimize(dst.data);
                }
              });
    }
    const int f = 4;
    AddPair("downsample/" + size,
            [img, f](benchmark::State& st) {
              for (auto _ : st) benchmark::DoNotOptimize(core::DownsampleArea(*img, f));
            },
            [img, f](benchmark::State& st) {
              cv::setNumThreads(common::Workers());
              cv::Mat src = AsMat(*img)(cv::Rect(0, 0, static_cast<int>(img->Width / f * f),
                                                 static_cast<int>(img->Height / f * f))),
                      dst;
              for (auto _ : st) {
                cv::resize(src, dst, cv::Size(src.cols / f, src.rows / f), 0, 0, cv::INTER_AREA);
                benchmark::DoNotOptimize(dst.data);
              }
            });
  }
});

}  // namespace
}  // namespace quev::bench
