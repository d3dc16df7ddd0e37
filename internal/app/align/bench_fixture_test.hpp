// The alignment bench's test fixture: the page on a synchronous application with a recording
// window layer, a made-up textured model and an engine that counts (and can fail) its calls.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/align/align_panel.hpp"
#include "app/app.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "app/text_rows.hpp"
#include "core/light.hpp"
#include "core/material.hpp"
#include "ui/fake_backend.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::align::testing {

class countingEngine : public benchEngine {
 public:
  core::GrayImage RenderChannel(const core::LightScene& s, const core::LightSetting& l, int ch) override {
    ++calls["RenderChannel"];
    return benchEngine::RenderChannel(s, l, ch);
  }
  common::Result<core::GrayImage> DownsampleArea(const core::GrayImage& img, int64_t f) override {
    ++calls["DownsampleArea"];
    if (!failDownsample.empty()) return std::unexpected(common::Error(failDownsample));
    return benchEngine::DownsampleArea(img, f);
  }
  common::Result<core::DesignTemplateResult> DesignTemplate(const std::vector<uint8_t>& m, const core::GrayImage& p,
                                                            int64_t f) override {
    ++calls["DesignTemplate"];
    if (!failDesign.empty()) return std::unexpected(common::Error(failDesign));
    return benchEngine::DesignTemplate(m, p, f);
  }
  core::GrayImage ApplyWarp(const core::GrayImage& img, const core::WarpParams& p, uint32_t seed) override {
    ++calls["ApplyWarp"];
    return benchEngine::ApplyWarp(img, p, seed);
  }
  core::AlignReport AlignWithRois(const core::GrayImage& t, const core::GrayImage& in,
                                  const std::vector<core::AlignRoi>& r, const core::AlignConfig& c,
                                  const core::Similarity& g) override {
    ++calls["AlignWithRois"];
    return benchEngine::AlignWithRois(t, in, r, c, g);
  }
  core::ShiftCheck CheckRealigned(const core::GrayImage& t, const core::Realigned& re, int64_t f) override {
    ++calls["CheckRealigned"];
    return benchEngine::CheckRealigned(t, re, f);
  }
  int count(const std::string& name) const {
    auto it = calls.find(name);
    return it == calls.end() ? 0 : it->second;
  }

  std::map<std::string, int> calls;
  std::string failDownsample, failDesign;
};

// A w x h model: blocks of every material and a texture that varies from pixel to pixel, with
// machine boxes A and B.
inline std::shared_ptr<const model::Scene> TexturedScene(int64_t w = 240, int64_t h = 180) {
  auto s = std::make_shared<model::Scene>();
  s->Info.ID = "TEST/A";
  s->W = w;
  s->H = h;
  s->Median = core::GrayImage(w, h);
  s->Material.resize(static_cast<size_t>(w * h));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const auto i = static_cast<size_t>(y * w + x);
      const uint8_t m = static_cast<uint8_t>(((x / 23) * 3 + (y / 17) * 5 + (x * y / 97) % 2) % 4);
      s->Material[i] = m;
      s->Median.Data[i] = static_cast<uint8_t>(30 + m * 50 + (x * 7 + y * 13) % 19);
    }
  s->Light = core::NewLightScene(s->Median, s->Material).value();
  s->MachineRois = {{"A", 20, 20, 60, 60}, {"B", 150, 90, 60, 60}};
  return s;
}

class BenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    MergeTexts();
    MergeRows(defect::warpTexts());
    SetLang("en");
    app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
    auto be = std::make_unique<ui::FakeBackend>();
    fake = be.get();
    app->attachWindow(std::move(be));
    page = std::make_unique<AlignPanel>(*app);
    eng = std::make_shared<countingEngine>();
    page->eng = eng;
    app->allPanels.push_back(page.get());
  }
  void TearDown() override {
    std::erase(app->allPanels, page.get());
    page.reset();
    app.reset();
    initPackage();
    SetLang("zh");
  }

  // A model load as the shell applies it, with the bench shown; the first run is polled.
  void Load(std::shared_ptr<const model::Scene> s = TexturedScene()) {
    if (app->Scene) page->Deactivate();
    app->Scene = std::move(s);
    page->ModelLoaded();
    page->Activate();
    Poll();
  }

  std::vector<std::string> Poll() {
    std::vector<std::string> keys;
    for (const auto& t : app->Jobs.Poll()) keys.push_back(t.Key);
    return keys;
  }

  // The viewer's picture, or none.
  // A large picture still on its way is sent in full first, as the frames to come would.
  const ui::FakeBackend::Texture* Shown() const {
    while (app->Viewer->Uploading()) app->Viewer->Pump();
    return fake->Find(app->Viewer->Texture());
  }

  std::unique_ptr<App> app;
  ui::FakeBackend* fake = nullptr;
  std::unique_ptr<AlignPanel> page;
  std::shared_ptr<countingEngine> eng;
};

}  // namespace quev::app::align::testing
