// Golden mask morphology, the area filter and erasing exclusion polygons against OpenCV at the
// same thread count.
#ifdef QUEV_BENCH_HAS_golden
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "common/parallel.hpp"
#include "golden/area_filter.hpp"
#include "golden/mask.hpp"
#include "golden/morph.hpp"
#include "golden/user_mask.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

// 256 polygons of 4096 vertices, the most a board holds: wavy rings on a 16 x 16 grid.
golden::UserMask ErasePolygons(int64_t w, int64_t h) {
  golden::UserMask u;
  const double cw = double(w) / 16, ch = double(h) / 16;
  for (int i = 0; i < int(golden::kMaxRegions); ++i) {
    golden::Region r;
    r.Target = golden::Target::Metal;
    r.Shape.Kind = golden::ShapeKind::Polygon;
    const double cx = (i % 16 + 0.5) * cw, cy = (i / 16 + 0.5) * ch, rad = 0.45 * std::min(cw, ch);
    for (size_t k = 0; k < golden::kMaxPolygonVertices; ++k) {
      const double a = 2 * M_PI * double(k) / double(golden::kMaxPolygonVertices);
      const double rr = rad * (0.8 + 0.2 * std::sin(37 * a + i));
      r.Shape.Points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    u.Regions.push_back(std::move(r));
  }
  return u;
}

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
  // Both sides copy the mask and clear the polygons in it one after another (OpenCV on 8
  // fractional bits, so that the vertices keep their sub-pixel places).
  auto user = std::make_shared<golden::UserMask>(ErasePolygons(4096, 4096));
  auto big = std::make_shared<golden::Mask>(golden::Threshold(TestImage(4096, 4096).Data, 4096, 4096, 64, 255, false));
  AddPair("golden-erase/256x4096",
          [big, user](benchmark::State& st) {
            auto in = std::make_shared<const golden::Mask>(big->Clone());
            for (auto _ : st) benchmark::DoNotOptimize(golden::ApplyUser(in, nullptr, *user));
          },
          [big, user](benchmark::State& st) {
            cv::setNumThreads(1);
            cv::Mat src(static_cast<int>(big->H), static_cast<int>(big->W), CV_8UC1, big->Pix.data());
            std::vector<std::vector<cv::Point>> polys;
            for (const auto& r : user->Regions) {
              auto& pts = polys.emplace_back();
              for (const auto& p : r.Shape.Points)
                pts.emplace_back(int(std::lround((p.X - 0.5) * 256)), int(std::lround((p.Y - 0.5) * 256)));
            }
            cv::Mat dst;
            for (auto _ : st) {
              src.copyTo(dst);
              for (const auto& p : polys) cv::fillPoly(dst, std::vector<std::vector<cv::Point>>{p}, cv::Scalar(0), cv::LINE_8, 8);
              benchmark::DoNotOptimize(dst.data);
            }
          });
  // Both sides find the 8-connected blobs and the 4-connected holes and rebuild the mask; the
  // filter runs on one thread, so OpenCV gets one too.
  const int64_t minArea = 50;
  AddPair("area-filter",
          [mask, minArea](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(golden::AreaFilter(*mask, minArea, true));
          },
          [mask, minArea](benchmark::State& st) {
            cv::setNumThreads(1);
            const int w = static_cast<int>(mask->W), h = static_cast<int>(mask->H);
            cv::Mat src(h, w, CV_8UC1, const_cast<uint8_t*>(mask->Pix.data()));
            cv::Mat labels, stats, centroids, kept(h, w, CV_8UC1), clear(h, w, CV_8UC1);
            for (auto _ : st) {
              cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S);
              const int* l = labels.ptr<int>();
              for (int64_t i = 0; i < mask->W * mask->H; ++i) {
                kept.data[i] = l[i] > 0 && stats.at<int>(l[i], cv::CC_STAT_AREA) >= minArea;
                clear.data[i] = !kept.data[i];
              }
              cv::connectedComponentsWithStats(clear, labels, stats, centroids, 4, CV_32S);
              for (int64_t i = 0; i < mask->W * mask->H; ++i) {
                const int k = l[i];
                if (k == 0) continue;
                const int x = stats.at<int>(k, cv::CC_STAT_LEFT), y = stats.at<int>(k, cv::CC_STAT_TOP);
                const bool border = x == 0 || y == 0 || x + stats.at<int>(k, cv::CC_STAT_WIDTH) == w ||
                                    y + stats.at<int>(k, cv::CC_STAT_HEIGHT) == h;
                if (!border && stats.at<int>(k, cv::CC_STAT_AREA) < minArea) kept.data[i] = 1;
              }
              benchmark::DoNotOptimize(kept.data);
            }
          });
});

}  // namespace
}  // namespace quev::bench
#endif
