// The shell's job runner beside bare threads: one job from Run until its apply step ran, and
// 64 keys at once. Poll never waits, so the loop polls until the results are in. Text lookup
// has no counterpart and is a figure of its own.
#ifdef QUEV_BENCH_HAS_app
#include <thread>
#include <vector>

#include "app/jobs.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

void RunJobs(benchmark::State& st, int keys) {
  app::Jobs jobs;
  std::vector<std::string> names;
  for (int i = 0; i < keys; ++i) names.push_back(std::to_string(i).insert(0, 1, 'k'));
  for (auto _ : st) {
    int applied = 0;
    for (const auto& k : names) jobs.Run(k, [&applied] { return app::ApplyStep([&applied] { ++applied; }); });
    while (applied < keys) {
      jobs.Poll();
      if (applied < keys) std::this_thread::yield();
    }
  }
}

void RunThreads(benchmark::State& st, int keys) {
  for (auto _ : st) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(keys));
    for (int i = 0; i < keys; ++i) threads.emplace_back([] {});
    for (auto& t : threads) t.join();
  }
}

void TextLookup(benchmark::State& st) {
  app::initPackage();
  app::SetLang("en");
  for (auto _ : st) benchmark::DoNotOptimize(app::T("status.loaded", "w", 1024, "h", 768));
  app::SetLang("zh");
}
BENCHMARK(TextLookup)->Name("text-lookup")->Unit(benchmark::kMicrosecond);

Registrar reg([] {
  AddPair("jobs/one", [](benchmark::State& st) { RunJobs(st, 1); }, [](benchmark::State& st) { RunThreads(st, 1); });
  AddPair("jobs/64-keys", [](benchmark::State& st) { RunJobs(st, 64); },
          [](benchmark::State& st) { RunThreads(st, 64); });
});

}  // namespace
}  // namespace quev::bench
#endif
