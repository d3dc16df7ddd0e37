// A small lit scene for the studio tests, and bounded waits.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/defect/warp_presets.hpp"
#include "camera/render.hpp"
#include "core/defect_pair.hpp"
#include "core/light.hpp"
#include "core/material.hpp"
#include "core/product.hpp"
#include "model/info.hpp"
#include "snap/meta.hpp"

namespace quev::app::studio::testing {

// A w x h model "FM1/PCB-A": base with an sr block and a metal pad, median greys by material.
inline std::shared_ptr<const model::Scene> LitScene(int64_t w = 64, int64_t h = 48, std::string id = "FM1/PCB-A") {
  auto s = std::make_shared<model::Scene>();
  s->Info.ID = std::move(id);
  s->W = w;
  s->H = h;
  s->Material.assign(static_cast<size_t>(w * h), core::kMaterialBase);
  s->Median = core::GrayImage(w, h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      uint8_t m = core::kMaterialBase, g = 60;
      if (x >= 8 && x < w - 8 && y >= 6 && y < h - 6) m = core::kMaterialSR, g = 120;
      if (x >= 20 && x < 30 && y >= 16 && y < 26) m = core::kMaterialMetal, g = 200;
      s->Material[static_cast<size_t>(y * w + x)] = m;
      s->Median.Data[static_cast<size_t>(y * w + x)] = g;
    }
  s->Product = core::DefaultProductOptions();
  auto ls = core::NewLightScene(s->Median, s->Material);
  EXPECT_TRUE(ls);
  s->Light = std::move(*ls);
  core::ApplyProductVariation(s->Light, s->Product);
  return s;
}

// A spot and a line, a lift warp, noise 2 / 0.02 / seed 5, and product options of its own.
inline snap::Recipe BusyRecipe(const model::Scene& s, bool otherProduct = true) {
  core::DefectStroke spot;
  spot.Kind = core::DefectBright;
  spot.Shape = core::ShapeSpot;
  spot.X = 40;
  spot.Y = 20;
  spot.Radius = 4;
  spot.DeltaGv = 60;
  core::DefectStroke line = spot;
  line.Kind = core::DefectDark;
  line.Shape = core::ShapeLine;
  line.X2 = 50;
  line.Y2 = 30;
  const core::WarpParams warp = defect::warpPresetByID("lift");
  core::ProductOptions prod = s.Product;
  if (otherProduct) prod.Seed = s.Product.Seed + 7;
  return snap::NewRecipe(prod, core::DefaultCaptureLight(), core::SensorNoise{2, 0.02, 5}, {spot, line}, {})
      .WithWarp(warp);
}

inline snap::Meta MetaOf(const model::Scene& s, const snap::Recipe& r) { return camera::NewMeta(&s, r); }

template <class P>
bool WaitUntil(P pred, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quev::app::studio::testing
