// Runs every benchmark pair and ends with a table: row, our ms, OpenCV ms, ratio (medians);
// figure rows have no OpenCV side and show "-" there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "common/memory.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

struct Pair {
  std::string row;
  Body ours, opencv;
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;  // in the benchmark's time unit (ms)
};

// As the programs do at start, before any thread: the rows' static set-up already runs engine
// calls on the worker pool.
[[gnu::constructor(101)]] void KeepMemory() { common::KeepImageMemory(); }

}  // namespace

void AddPair(std::string row, Body ours, Body opencv) { Pairs().push_back({std::move(row), std::move(ours), std::move(opencv)}); }

void AddFigure(std::string row, Body ours) { Pairs().push_back({std::move(row), std::move(ours), nullptr}); }

core::GrayImage TestImage(int64_t w, int64_t h) {
  core::GrayImage img(w, h);
  uint32_t s = 12345;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      int v = static_cast<int>(((x / 37 + y / 29) % 2) * 120 + 60 + (s >> 28));
      img.Data[y * w + x] = static_cast<uint8_t>(v);
    }
  return img;
}

}  // namespace quev::bench

int main(int argc, char** argv) {
  using namespace quev::bench;
  for (const auto& p : Pairs()) {
    for (auto [side, body] : {std::pair{"ours", p.ours}, std::pair{"opencv", p.opencv}}) {
      if (!body) continue;
      benchmark::RegisterBenchmark((p.row + "/" + side).c_str(), body)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-28s %10s %10s %8s\n", "row", "ours_ms", "opencv_ms", "ratio");
  for (const auto& p : Pairs()) {
    auto o = reporter.medians.find(p.row + "/ours");
    auto c = reporter.medians.find(p.row + "/opencv");
    if (o == reporter.medians.end()) continue;
    if (!p.opencv) {
      std::printf("%-28s %10.3f %10s %8s\n", p.row.c_str(), o->second, "-", "-");
      continue;
    }
    if (c == reporter.medians.end()) continue;
    std::printf("%-28s %10.3f %10.3f %8.2f\n", p.row.c_str(), o->second, c->second, o->second / c->second);
  }
  benchmark::Shutdown();
  return 0;
}
