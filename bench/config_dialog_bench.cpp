// The configuration dialog's path checks of one machine (three host folders, models counted), as
// they run on the UI thread on opening, selection and Check. The sample machine is the one
// `mkref -edge-cases` writes. No OpenCV counterpart: a figure row.
#ifdef QUEV_BENCH_HAS_app
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/config_dialog.hpp"
#include "app/package.hpp"
#include "pair.hpp"
#include "refgen.hpp"

namespace quev::bench {
namespace {
namespace fs = std::filesystem;

fs::path EdgeMachine() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("quev-bench-cfg-" + std::to_string(::getpid()));
    mkref::Options opt;
    opt.Out = d.string();
    opt.EdgeCases = true;
    if (!mkref::Generate(opt)) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("quev-bench-cfg-" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

void Recheck(benchmark::State& st) {
  app::initPackage();
  app::configDialog d;
  d.draft = config::Default(EdgeMachine().string());
  d.sel = 0;
  for (auto _ : st) {
    d.recheck();
    benchmark::DoNotOptimize(d.stat);
  }
  if (!d.stat[0].checked || d.stat[0].err) st.SkipWithError("FM1 of the sample machine did not check");
}

Registrar reg([] { AddFigure("config-recheck", Recheck); });

}  // namespace
}  // namespace quev::bench
#endif
