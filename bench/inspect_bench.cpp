// Inspection steps against OpenCV: median background, components and the whole inspection.
#ifdef QUEV_BENCH_HAS_inspect
#include <algorithm>
#include <span>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/parallel.hpp"
#include "inspect/background.hpp"
#include "inspect/components.hpp"
#include "inspect/inspect.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

using namespace quev::inspect;

cv::Mat AsMat(std::span<const uint8_t> v, int64_t w, int64_t h) {
  return cv::Mat(static_cast<int>(h), static_cast<int>(w), CV_8UC1, const_cast<uint8_t*>(v.data()));
}

struct Input {
  Image img;
  Regions one;   // a single material
  Regions four;  // four materials in blocks
  std::vector<uint8_t> flags;
};

std::shared_ptr<Input> MakeInput(int64_t w, int64_t h) {
  auto in = std::make_shared<Input>();
  core::GrayImage g = TestImage(w, h);
  in->img = Image{w, h, std::move(g.Data)};
  in->one = Regions{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), 0), {}};
  in->four = Regions{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), {}};
  // Materials follow the picture's blocks (dark or light) and a coarser split, so each material
  // is even apart from the spots added below.
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      in->four.Material[y * w + x] = static_cast<uint8_t>((x / 37 + y / 29) % 2 + 2 * ((x / 600 + y / 500) % 2));
    }
  uint32_t s = 7;
  for (int i = 0; i < 3000; ++i) {
    s = s * 1664525u + 1013904223u;
    const int64_t cx = (s >> 8) % w, cy = (s >> 3) % h, r = 1 + (s >> 29);
    for (int64_t y = std::max<int64_t>(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
      for (int64_t x = std::max<int64_t>(0, cx - r); x <= std::min(w - 1, cx + r); ++x) {
        uint8_t& v = in->img.Pix[y * w + x];
        v = static_cast<uint8_t>(i % 2 ? v / 2 : std::min(255, v + 60));
      }
  }
  // The flags an interval rule with High 188 raises on the test picture: speckle in half the blocks.
  in->flags.resize(in->img.Pix.size());
  for (size_t i = 0; i < in->flags.size(); ++i) in->flags[i] = in->img.Pix[i] > 188;
  return in;
}

Params BusyParams() {
  Params p = DefaultParams();
  p.EdgeMargin = 2;
  p.BackgroundRadius = 8;
  p.TileSize = 400;
  p.TileSmooth = true;
  for (int i = 0; i < kMaterials; ++i) {
    auto& m = p.Materials[i];
    m.Enabled = true;
    m.Low = i % 2 ? 165 : 45;
    m.High = i % 2 ? 215 : 95;
    m.Abs = TileRule{true, 30, 30, 3, 3};
    m.Pct = TileRule{true, 15, 15, 3, 3};
  }
  return p;
}

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  const std::string size = "/5860x4020";
  auto in = MakeInput(w, h);
  const int radius = 8;
  // On every worker, and on one thread each: the one-thread row shows the kernel itself.
  for (bool one : {false, true}) {
    AddPair((one ? "median-background-1thread" : "median-background") + size,
            [in, radius, one](benchmark::State& st) {
              common::ScopedWorkers sw(one ? 1 : 0);
              const std::array<bool, kMaterials> use{true, false, false, false};
              for (auto _ : st) benchmark::DoNotOptimize(detail::computeBackground(in->img, {}, radius, in->one, use));
            },
            [in, w, h, radius, one](benchmark::State& st) {
              cv::setNumThreads(one ? 1 : common::Workers());
              cv::Mat src = AsMat(in->img.Pix, w, h), dst;
              for (auto _ : st) {
                cv::medianBlur(src, dst, 2 * radius + 1);
                benchmark::DoNotOptimize(dst.data);
              }
            });
  }
  AddPair("components" + size,
          [in, w, h](benchmark::State& st) {
            for (auto _ : st) {
              const auto t = detail::extractRunsBit(in->flags, 255, w, h);
              int32_t n = 0;
              const auto label = detail::labelRuns(t, n);
              // Area and box per component, as the library's statistics give.
              std::vector<int32_t> stats(static_cast<size_t>(n) * 5);
              for (int32_t i = 0; i < n; ++i) {
                stats[i * 5 + 0] = 0;
                stats[i * 5 + 1] = INT32_MAX;
                stats[i * 5 + 2] = INT32_MAX;
                stats[i * 5 + 3] = -1;
                stats[i * 5 + 4] = -1;
              }
              for (size_t r = 0; r < t.runs.size(); ++r) {
                int32_t* s = &stats[static_cast<size_t>(label[r]) * 5];
                const auto& run = t.runs[r];
                s[0] += run.x1 - run.x0 + 1;
                s[1] = std::min(s[1], run.x0);
                s[2] = std::min(s[2], run.y);
                s[3] = std::max(s[3], run.x1);
                s[4] = std::max(s[4], run.y);
              }
              benchmark::DoNotOptimize(stats.data());
            }
          },
          [in, w, h](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat src = AsMat(in->flags, w, h), labels, stats, centroids;
            for (auto _ : st) {
              benchmark::DoNotOptimize(cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S));
            }
          });
  // The same work with library calls: median background, interval and tile thresholds per
  // material, and components of the flags.
  for (bool one : {false, true}) {
    AddPair((one ? "inspect-1thread" : "inspect") + size,
            [in, w, h, one](benchmark::State& st) {
              common::ScopedWorkers sw(one ? 1 : 0);
              const Params p = BusyParams();
              for (auto _ : st) benchmark::DoNotOptimize(Inspect(in->img, in->four, p));
              st.counters["mpix_per_s"] = benchmark::Counter(static_cast<double>(w * h) * 1e-6 * st.iterations(),
                                                             benchmark::Counter::kIsRate);
            },
            [in, w, h, radius, one](benchmark::State& st) {
              cv::setNumThreads(one ? 1 : common::Workers());
              cv::Mat src = AsMat(in->img.Pix, w, h), mat = AsMat(in->four.Material, w, h);
              cv::Mat med, dil, ero, edge, bright, dark, tiles, sel, labels, stats, centroids;
              const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
              for (auto _ : st) {
                cv::dilate(mat, dil, k);
                cv::erode(mat, ero, k);
                cv::compare(dil, ero, edge, cv::CMP_NE);
                cv::medianBlur(src, med, 2 * radius + 1);
                cv::resize(src, tiles, cv::Size(15, 10), 0, 0, cv::INTER_AREA);
                cv::resize(tiles, tiles, src.size(), 0, 0, cv::INTER_LINEAR);
                for (int m = 0; m < 4; ++m) {
                  cv::compare(mat, m, sel, cv::CMP_EQ);
                  cv::compare(src, m % 2 ? 215 : 95, bright, cv::CMP_GT);
                  cv::compare(src, tiles + 30, dark, cv::CMP_GT);
                  cv::bitwise_or(bright, dark, bright);
                  cv::bitwise_and(bright, sel, bright, ~edge);
                  cv::connectedComponentsWithStats(bright, labels, stats, centroids, 8, CV_32S);
                  cv::compare(src, m % 2 ? 165 : 45, dark, cv::CMP_LT);
                  cv::bitwise_and(dark, sel, dark, ~edge);
                  cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8, CV_32S);
                }
                benchmark::DoNotOptimize(labels.data);
              }
              st.counters["mpix_per_s"] = benchmark::Counter(static_cast<double>(w * h) * 1e-6 * st.iterations(),
                                                             benchmark::Counter::kIsRate);
            });
  }
});

}  // namespace
}  // namespace quev::bench
#endif
