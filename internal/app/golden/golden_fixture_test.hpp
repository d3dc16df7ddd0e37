// Small hand-made models, a headless teach application with a synchronous job runner, a
// defect page that counts its runs, and a temporary capture folder.
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/golden/defect_link.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_board_access.hpp"
#include "app/package.hpp"
#include "app/stub_panel.hpp"
#include "app/text.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"
#include "core/light.hpp"
#include "core/material.hpp"

namespace quev::app::golden::testing {

namespace g = quev::golden;
using boardState = detail::goldenBoardAccess;

// A w x h model of base with the material painter's choice per pixel; every material has one
// grey in the median, so the texture is flat.
inline ScenePtr MakeScene(int64_t w, int64_t h, const std::function<uint8_t(int64_t, int64_t)>& paint,
                          std::string id = "FM1/PCB-A") {
  auto s = std::make_shared<model::Scene>();
  s->Info.ID = std::move(id);
  s->W = w;
  s->H = h;
  s->Material.resize(static_cast<size_t>(w * h));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) s->Material[static_cast<size_t>(y * w + x)] = paint(x, y);
  const uint8_t greys[4] = {20, 60, 120, 200};
  s->Median = core::GrayImage(w, h);
  for (size_t i = 0; i < s->Material.size(); ++i) s->Median.Data[i] = greys[s->Material[i] & 3];
  if (auto light = core::NewLightScene(s->Median, s->Material)) s->Light = std::move(*light);
  return s;
}

// Base border, SR field, a Metal block in the middle and an open square in a corner.
inline ScenePtr Layered(int64_t w, int64_t h, int64_t mx0, int64_t my0, int64_t mx1, int64_t my1,
                        std::string id = "FM1/PCB-A") {
  return MakeScene(w, h, [=](int64_t x, int64_t y) -> uint8_t {
    if (x >= mx0 && x <= mx1 && y >= my0 && y <= my1) return core::kMaterialMetal;
    if (x >= 2 && x <= 5 && y >= 2 && y <= 5) return core::kMaterialOpen;
    if (x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2) return core::kMaterialSR;
    return core::kMaterialBase;
  }, std::move(id));
}
// 32 x 24, metal x 10..21, y 8..15.
inline ScenePtr Board32() { return Layered(32, 24, 10, 8, 21, 15); }
// 64 x 48, metal x 20..43, y 16..31 (384 pixels): room for the padding and the SR inset.
inline constexpr int64_t kPcbMetal = 24 * 16;
inline ScenePtr Pcb() { return Layered(64, 48, 20, 16, 43, 31); }

using g::Share;

inline g::Shape Rect(double x0, double y0, double x1, double y1) {
  return g::Shape{g::ShapeKind::Rect, {x0, y0}, {x1, y1}, {}};
}

class FakeDefect : public StubPanel, public goldenDefectLink {
 public:
  explicit FakeDefect(App& a) : StubPanel(a, "defect", "tab.defect") {}
  core::SensorNoise GoldenNoise() const override { return noise; }
  void requestRun() override { ++runs; }
  core::SensorNoise noise{0, 0, 1};
  int runs = 0;
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    SetLang("en");
    capturesEnv.emplace(kCapturesEnv, captures.path().string());
    app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
    defect = std::make_unique<FakeDefect>(*app);
    goldenPage = std::make_unique<StubPanel>(*app, "golden", "tab.golden");
    app->allPanels = {goldenPage.get(), defect.get()};
    app->panels = {goldenPage.get(), defect.get()};
    app->tab = 1;  // the defect page is shown
  }
  void TearDown() override {
    app.reset();
    capturesEnv.reset();
    SetLang("zh");
  }

  // The board on the model, its first build applied.
  goldenBoard& Make(ScenePtr scene = Pcb()) {
    app->Scene = std::move(scene);
    app->golden = newGoldenBoard(*app);
    app->golden->modelLoaded(app->Scene);
    Settle();
    return *goldenBoardOf(app.get());
  }
  // Polls until no job is left; the number of golden jobs applied.
  int Settle() {
    int jobs = 0;
    for (int i = 0; i < 100 && app->Jobs.AnyBusy(); ++i)
      for (const auto& t : app->Jobs.Poll()) jobs += t.Key == kGoldenJob;
    return jobs;
  }
  void ShowGolden() { app->tab = 0; }

  common::TempDir captures{"quev-golden"};
  std::optional<common::ScopedEnv> capturesEnv;
  std::unique_ptr<App> app;
  std::unique_ptr<FakeDefect> defect;
  std::unique_ptr<StubPanel> goldenPage;
};

}  // namespace quev::app::golden::testing
