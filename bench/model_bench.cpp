// Loading the demo model of the sample machine: our scene load beside the same reads with an
// OpenCV material map and statistics. The ms_per_mp counter is the load time per megapixel.
#ifdef QUEV_BENCH_HAS_model
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <future>

#include "common/parallel.hpp"
#include "core/tiff.hpp"
#include "model/model.hpp"
#include "pair.hpp"
#include "refgen.hpp"

namespace quev::bench {
namespace {
namespace fs = std::filesystem;

// The demo board written once per run into a temporary folder.
const model::ModelInfo& DemoModel() {
  static const model::ModelInfo info = [] {
    fs::path dir = fs::temp_directory_path() / ("quev-bench-ref-" + std::to_string(::getpid()));
    mkref::Options opt;
    opt.Out = dir.string();
    if (!mkref::Generate(opt)) std::abort();
    auto models = model::ScanHost("FM1", (dir / "FM1").string());
    if (models.empty()) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("quev-bench-ref-" + std::to_string(::getpid())), ec);
    });
    return models.front();
  }();
  return info;
}

void PerMegapixel(benchmark::State& st) {
  const double mp = static_cast<double>(mkref::kDemoWidth * mkref::kDemoHeight) / 1e6;
  st.counters["ms_per_mp"] =
      benchmark::Counter(mp / 1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

cv::Mat AsMat(const core::GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

Registrar reg([] {
  AddPair(
      "loadscene/2048x1536",
      [](benchmark::State& st) {
        const auto& info = DemoModel();
        for (auto _ : st) benchmark::DoNotOptimize(model::LoadScene(info));
        PerMegapixel(st);
      },
      [](benchmark::State& st) {
        const auto& info = DemoModel();
        cv::setNumThreads(common::Workers());
        for (auto _ : st) {
          std::future<common::Result<core::GrayImage>> files[4];
          const std::string* paths[4] = {&info.Metal, &info.SR, &info.Open, &info.Median};
          for (int i = 0; i < 4; ++i) files[i] = std::async(std::launch::async, [p = paths[i]] { return core::ReadTiffGray(*p); });
          core::GrayImage img[4];
          for (int i = 0; i < 4; ++i) img[i] = *files[i].get();
          cv::Mat metal, sr, open, map(AsMat(img[3]).size(), CV_8UC1, cv::Scalar(core::kMaterialBase));
          cv::compare(AsMat(img[0]), 128, metal, cv::CMP_GE);
          cv::compare(AsMat(img[1]), 128, sr, cv::CMP_GE);
          cv::compare(AsMat(img[2]), 128, open, cv::CMP_GE);
          map.setTo(core::kMaterialSR, sr);
          map.setTo(core::kMaterialOpen, open);
          map.setTo(core::kMaterialMetal, metal);
          for (int m = 0; m < core::kMaterialCount; ++m) {
            cv::Scalar mean, dev;
            cv::meanStdDev(AsMat(img[3]), mean, dev, map == m);
            benchmark::DoNotOptimize(mean);
          }
        }
        PerMegapixel(st);
      });
});

}  // namespace
}  // namespace quev::bench
#endif
