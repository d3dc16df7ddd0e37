// Temporary folders, working-folder and environment overrides, and the generated sample machine for the model tests.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/temp_dir.hpp"
#include "refgen.hpp"

namespace quev::model::testing {

struct TempDir : common::TempDir {
  TempDir() : common::TempDir("quev-model") {}
  std::string str(const std::string& rel = "") const { return rel.empty() ? path().string() : (path() / rel).string(); }
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Sets (or with nullptr unsets) a variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The tiny sample machine with its edge cases, written once for the whole test program.
inline const std::string& SampleMachine() {
  static TempDir dir;
  static const std::string path = [] {
    mkref::Options opt;
    opt.Out = dir.str();
    opt.size = mkref::Size::Tiny;
    opt.EdgeCases = true;
    if (!mkref::Generate(opt)) std::abort();
    return dir.str();
  }();
  return path;
}

}  // namespace quev::model::testing
