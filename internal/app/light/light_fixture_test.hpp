// The lighting page's test fixture: the studio's real pages on a synchronous application with
// a recording window layer, a counting page and made-up scenes.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/app_fixture_test.hpp"
#include "app/light/light_panel.hpp"
#include "app/package.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "core/material.hpp"
#include "ui/fake_backend.hpp"

namespace quev::app::light::testing {

using PixelFn = std::function<uint8_t(int64_t x, int64_t y)>;

// A loaded-model stand-in of w x h: MEDIAN grey and material per pixel.
inline std::shared_ptr<const model::Scene> MakeScene(int64_t w, int64_t h, const PixelFn& grey, const PixelFn& mat) {
  auto s = std::make_shared<model::Scene>();
  s->Info.ID = "TEST/A";
  s->W = w;
  s->H = h;
  s->Median = core::GrayImage(w, h);
  s->Material.resize(static_cast<size_t>(w * h));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      s->Median.Data[static_cast<size_t>(y * w + x)] = grey(x, y);
      s->Material[static_cast<size_t>(y * w + x)] = mat(x, y);
    }
  s->Light = core::NewLightScene(s->Median, s->Material).value();
  s->Stats = core::MaterialStats(s->Median, s->Material).value();
  return s;
}

// 100 x 80 with every material in blocks and a texture that varies from pixel to pixel.
inline std::shared_ptr<const model::Scene> BlockScene() {
  return MakeScene(
      100, 80, [](int64_t x, int64_t y) { return static_cast<uint8_t>(20 + (x * 7 + y * 13) % 200); },
      [](int64_t x, int64_t y) { return static_cast<uint8_t>((x / 10 + y / 7) % 4); });
}

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startup::StartUp();
    // Listens for the page's announcements beside the studio's own pages.
    registerPanel(9, [](App&) { return std::make_unique<app::testing::RecordingPanel>("rec"); }, {Profile(kStudio)});
    SetLang("en");
    app = NewApp(std::nullopt, "", "light", "studio", Jobs::Mode::Synchronous);
    auto be = std::make_unique<ui::FakeBackend>();
    fake = be.get();
    app->attachWindow(std::move(be));
    page = dynamic_cast<LightPanel*>(app->panelByID("light"));
    ASSERT_NE(page, nullptr);
    rec = static_cast<app::testing::RecordingPanel*>(app->panelByID("rec"));
  }
  void TearDown() override {
    app.reset();
    initPackage();
    SetLang("zh");
  }

  // A model load as the shell applies it, with the lighting page shown; its first jobs are polled.
  void Load(std::shared_ptr<const model::Scene> s) {
    if (app->Scene) app->ActivePanel()->Deactivate();
    app->Scene = std::move(s);
    for (Panel* p : app->allPanels) p->ModelLoaded();
    app->ActivePanel()->Activate();
    Poll();
  }

  // Applies what the synchronous runner finished; returns the keys.
  std::vector<std::string> Poll() {
    std::vector<std::string> keys;
    for (const auto& t : app->Jobs.Poll()) keys.push_back(t.Key);
    return keys;
  }

  // The pixels of the viewer's picture, or none.
  // A large picture still on its way is sent in full first, as the frames to come would.
  const ui::FakeBackend::Texture* Shown() const {
    while (app->Viewer->Uploading()) app->Viewer->Pump();
    return fake->Find(app->Viewer->Texture());
  }

  std::unique_ptr<App> app;
  ui::FakeBackend* fake = nullptr;
  LightPanel* page = nullptr;
  app::testing::RecordingPanel* rec = nullptr;
};

}  // namespace quev::app::light::testing
