// The sample machine of tools/mkref in a temporary folder and its configuration, made once per size.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>

#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "model/model.hpp"
#include "refgen.hpp"

namespace quev::bench {

inline const config::Config& SampleMachine(mkref::Size size) {
  struct made {
    std::unique_ptr<common::TempDir> dir;
    config::Config cfg;
  };
  static std::map<mkref::Size, made> machines;
  auto it = machines.find(size);
  if (it == machines.end()) {
    made m{std::make_unique<common::TempDir>("quev-bench-machine"), {}};
    mkref::Options opt;
    opt.Out = m.dir->path().string();
    opt.size = size;
    if (!mkref::Generate(opt)) std::abort();
    model::StartConfig sc = model::ResolveConfig("", opt.Out, "");
    if (!sc.Config) std::abort();
    m.cfg = *sc.Config;
    it = machines.emplace(size, std::move(m)).first;
  }
  return it->second.cfg;
}

}  // namespace quev::bench
