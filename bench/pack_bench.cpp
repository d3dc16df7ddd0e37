// Display packers against their OpenCV equivalents, with the same thread count on both sides.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/parallel.hpp"
#include "pair.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::bench {
namespace {

cv::Mat AsMat(const core::GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

// Ours packs into a pooled buffer and gives it back, as a repacking page does.
template <class F>
Body Ours(F pack) {
  return [pack](benchmark::State& st) {
    for (auto _ : st) {
      auto buf = pack();
      benchmark::DoNotOptimize(buf.data());
      ui::PutRGBA(std::move(buf));
    }
  };
}

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
  auto a = std::make_shared<core::GrayImage>(TestImage(w, h));
  auto b = std::make_shared<core::GrayImage>(TestImage(w, h));
  for (size_t i = 0; i < b->Data.size(); ++i) b->Data[i] = static_cast<uint8_t>(b->Data[i] * 3 + i);
  auto codes = std::make_shared<core::GrayImage>(TestImage(w, h));
  for (auto& v : codes->Data) v &= 3;

  AddPair("pack-gray" + size, Ours([a] { return ui::PackGray(*a); }), [a](benchmark::State& st) {
    cv::setNumThreads(common::Workers());
    cv::Mat dst;
    for (auto _ : st) {
      cv::cvtColor(AsMat(*a), dst, cv::COLOR_GRAY2RGBA);
      benchmark::DoNotOptimize(dst.data);
    }
  });
  AddPair("pack-rgb" + size, Ours([a, b] { return ui::PackRGB(*a, *b, *a); }), [a, b](benchmark::State& st) {
    cv::setNumThreads(common::Workers());
    cv::Mat ones(static_cast<int>(h), static_cast<int>(w), CV_8UC1, cv::Scalar(255)), dst;
    std::vector<cv::Mat> planes{AsMat(*a), AsMat(*b), AsMat(*a), ones};
    for (auto _ : st) {
      cv::merge(planes, dst);
      benchmark::DoNotOptimize(dst.data);
    }
  });
  AddPair("pack-absdiff" + size, Ours([a, b] { return ui::PackAbsDiff(*a, *b); }), [a, b](benchmark::State& st) {
    cv::setNumThreads(common::Workers());
    cv::Mat d, dst;
    for (auto _ : st) {
      cv::absdiff(AsMat(*a), AsMat(*b), d);
      cv::cvtColor(d, dst, cv::COLOR_GRAY2RGBA);
      benchmark::DoNotOptimize(dst.data);
    }
  });
  AddPair("pack-signed-diff" + size, Ours([a, b] { return ui::PackSignedDiff(*a, *b); }),
          [a, b](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat d16, d8, dst;
            for (auto _ : st) {
              cv::subtract(AsMat(*b), AsMat(*a), d16, cv::noArray(), CV_16S);
              d16.convertTo(d8, CV_8U, 1, 128);
              cv::cvtColor(d8, dst, cv::COLOR_GRAY2RGBA);
              benchmark::DoNotOptimize(dst.data);
            }
          });
  AddPair("pack-material" + size, Ours([codes] { return ui::PackMaterial(codes->Data); }),
          [codes](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat lut(1, 256, CV_8UC4), merged, dst;
            for (int i = 0; i < 256; ++i) {
              const auto* c = ui::kMaterialColours[i & 3];
              lut.at<cv::Vec4b>(0, i) = cv::Vec4b(c[0], c[1], c[2], 255);
            }
            cv::Mat m = AsMat(*codes);
            std::vector<cv::Mat> planes{m, m, m, m};
            for (auto _ : st) {
              cv::merge(planes, merged);
              cv::LUT(merged, lut, dst);
              benchmark::DoNotOptimize(dst.data);
            }
          });
});

}  // namespace
}  // namespace quev::bench
