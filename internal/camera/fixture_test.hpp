// A small sample machine written once per test program, its scenes, and scratch folders.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "model/model.hpp"
#include "refgen.hpp"

namespace quev::camera::testing {
namespace fs = std::filesystem;

class Sample {
 public:
  static Sample& Get() {
    static Sample s;
    return s;
  }
  const fs::path& Root() const { return root_; }
  fs::path Ref() const { return root_ / "ref"; }

  // A model of the sample machine, loaded once.
  std::shared_ptr<const model::Scene> Scene(const std::string& id = "FM1/PCB-A") {
    auto& slot = scenes_[id];
    if (!slot) {
      auto models = model::ScanHost(id.substr(0, id.find('/')), (Ref() / id.substr(0, id.find('/'))).string());
      auto info = model::FindModel(models, id);
      EXPECT_TRUE(info.has_value()) << id;
      if (!info) return nullptr;
      auto scene = model::LoadScene(*info);
      EXPECT_TRUE(scene) << scene.error().Message();
      if (scene) slot = *scene;
    }
    return slot;
  }

  // An empty folder of its own for the running test.
  fs::path Scratch() {
    fs::path dir = root_ / "scratch" / std::to_string(++scratch_);
    fs::create_directories(dir);
    return dir;
  }

 private:
  Sample() : root_(fs::temp_directory_path() / ("camera-tests-" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    mkref::Options opt;
    opt.Out = Ref().string();
    opt.size = mkref::Size::Small;
    auto st = mkref::Generate(opt);
    EXPECT_TRUE(st) << st.error().Message();
  }
  ~Sample() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path root_;
  std::map<std::string, std::shared_ptr<const model::Scene>> scenes_;
  int scratch_ = 0;
};

}  // namespace quev::camera::testing
