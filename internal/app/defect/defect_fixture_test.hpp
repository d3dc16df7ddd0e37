// A headless application with a hand-made model, a fake golden board and a defect page that
// counts its job requests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "common/scoped_env.hpp"

namespace quev::app::defect::testing {

// A w x h model of one material with an optional rectangle x0..x1, y0..y1 (inclusive) of another.
inline std::shared_ptr<const model::Scene> MakeScene(int64_t w, int64_t h, uint8_t fill = core::kMaterialBase,
                                                     uint8_t inner = core::kMaterialSR, int64_t x0 = 0, int64_t y0 = 0,
                                                     int64_t x1 = -1, int64_t y1 = -1) {
  auto s = std::make_shared<model::Scene>();
  s->W = w;
  s->H = h;
  s->Material.assign(static_cast<size_t>(w * h), fill);
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) s->Material[static_cast<size_t>(y * w + x)] = inner;
  s->Product = core::DefaultProductOptions();
  s->Product.Seed = 42;
  return s;
}

class FakeBoard : public GoldenBoard, public gb::goldenQueries {
 public:
  void modelLoaded(std::shared_ptr<const model::Scene> s) override { scene = std::move(s); }
  std::shared_ptr<const model::Scene> BoardScene() const override { return scene; }
  bool Ready() const override { return ready; }
  bool Empty() const override { return empty; }
  uint64_t Rev() const override { return rev; }
  uint64_t LearnRev() const override { return learnRev; }
  uint64_t AlignRev() const override { return alignRev; }
  std::shared_ptr<const gb::goldenDerived> Derived() const override { return derived; }
  bool Confirmed() const override { return confirmed; }

  std::shared_ptr<const model::Scene> scene;
  bool ready = true, empty = false, confirmed = true;
  uint64_t alignRev = 5;
  uint64_t rev = 1, learnRev = 1;
  std::shared_ptr<const gb::goldenDerived> derived;
};

class CountingPanel : public DefectPanel {
 public:
  using DefectPanel::DefectPanel;
  void requestRun() override { ++runs; }
  void requestView() override { ++views; }
  int runs = 0, views = 0;
};

class DefectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    MergeTexts();
    SetLang("en");
  }
  void TearDown() override {
    page.reset();
    app.reset();
    SetLang("zh");
  }

  // The application in the profile, with the page of its mode as the profile's only page; with
  // a board, the golden board exists before the page, as the teach program builds it.
  CountingPanel& Make(const std::string& profile, std::shared_ptr<const model::Scene> scene = MakeScene(100, 100),
                      std::shared_ptr<studioServices> svc = nullptr, bool withBoard = false) {
    app = NewApp(std::nullopt, "", "light", profile, Jobs::Mode::Synchronous);
    app->Scene = std::move(scene);
    if (withBoard) Board();
    page = std::make_unique<CountingPanel>(*app, profile == "teach" ? defectModeInspect : defectModeSynth, svc);
    app->allPanels.push_back(page.get());
    return *page;
  }
  FakeBoard& Board() {
    auto b = std::make_unique<FakeBoard>();
    FakeBoard& ref = *b;
    b->scene = app->Scene;
    app->golden = std::move(b);
    return ref;
  }

  std::unique_ptr<App> app;
  std::unique_ptr<CountingPanel> page;
};

}  // namespace quev::app::defect::testing
