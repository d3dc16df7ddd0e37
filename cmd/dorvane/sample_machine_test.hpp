// The sample machine the program tests start the window programs on: written once per size and
// test program, removed when the program ends.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/temp_dir.hpp"
#include "refgen.hpp"

inline const std::string& SampleMachineOf(quev::mkref::Size size) {
  static std::map<quev::mkref::Size, std::unique_ptr<quev::common::TempDir>> dirs;
  static std::map<quev::mkref::Size, std::string> roots;
  auto it = roots.find(size);
  if (it != roots.end()) return it->second;
  auto& dir = dirs[size];
  dir = std::make_unique<quev::common::TempDir>("quev-programs");
  quev::mkref::Options opt;
  opt.Out = dir->path().string();
  opt.size = size;
  if (!quev::mkref::Generate(opt)) std::abort();
  return roots.emplace(size, dir->path().string()).first->second;
}
