// The shell's job runner beside bare threads: one job from Run until its apply step ran, and
// 64 keys at once. Poll never waits, so the loop polls until the results are in. Text lookup
// has no counterpart and is a figure of its own.
#ifdef QUEV_BENCH_HAS_app
#include <atomic>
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
    // The workers' ends are awaited as a frame would wait for its next turn, not by spinning
    // on Poll, which would take the processor from the workers on a loaded machine.
    std::atomic<int> done{0};
    int applied = 0;
    for (const auto& k : names)
      jobs.Run(k, [&done, &applied] {
        done.fetch_add(1);
        done.notify_one();
        return app::ApplyStep([&applied] { ++applied; });
      });
    for (int d = done.load(); d < keys; d = done.load()) done.wait(d);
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

// 1000 lookups with two pairs each: the row's milliseconds read as microseconds per lookup.
void TextLookup(benchmark::State& st) {
  app::initPackage();
  app::SetLang("en");
  for (auto _ : st)
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(app::T("status.loaded", "w", 1024, "h", 768));
  app::SetLang("zh");
}

Registrar reg([] {
  AddPair("jobs/one", [](benchmark::State& st) { RunJobs(st, 1); }, [](benchmark::State& st) { RunThreads(st, 1); });
  AddPair("jobs/64-keys", [](benchmark::State& st) { RunJobs(st, 64); },
          [](benchmark::State& st) { RunThreads(st, 64); });
  AddFigure("text-lookup/1000", TextLookup);
});

}  // namespace
}  // namespace quev::bench
#endif
