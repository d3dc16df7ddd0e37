// A headless frame and a teach (or another profile's) application on a plain Metal model of
// w x h, for page frames.
#pragma once

#include <functional>
#include <memory>

#include "app/app.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "core/material.hpp"
#include "inspect/report.hpp"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::bench {

struct TeachPage {
  TeachPage(int64_t w, int64_t h, const char* profile = "teach") {
    app::initPackage();
    app::defect::MergeTexts();
    app::SetLang("en");
    ui::uiFontSize = 13;
    ui::ApplyTheme("light");
    a = app::NewApp(std::nullopt, "", "light", profile, app::Jobs::Mode::Synchronous);
    auto s = std::make_shared<model::Scene>();
    s->W = w;
    s->H = h;
    s->Material.assign(static_cast<size_t>(w * h), core::kMaterialMetal);
    a->Scene = scene = s;
  }
  ui::HeadlessContext ctx{1600, 1000};
  std::unique_ptr<app::App> a;
  std::shared_ptr<const model::Scene> scene;
};

// A report of n defects, largest first, alternating materials and polarities; box(i) places
// defect i.
inline std::shared_ptr<inspect::Report> ManyDefects(size_t n, const std::function<inspect::Rect(size_t)>& box) {
  auto rep = std::make_shared<inspect::Report>();
  rep->Defects.resize(n);
  for (size_t i = 0; i < n; ++i) {
    auto& d = rep->Defects[i];
    d.Material = i % 2 ? inspect::Material::Metal : inspect::Material::Sr;
    d.Polarity = i % 3 ? inspect::Polarity::Bright : inspect::Polarity::Dark;
    d.Area = static_cast<int64_t>(n - i);
    d.BBox = box(i);
  }
  return rep;
}

}  // namespace quev::bench
