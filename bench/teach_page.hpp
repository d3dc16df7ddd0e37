// A headless frame and a teach (or another profile's) application on a plain Metal model of
// w x h, for page frames.
#pragma once

#include <memory>

#include "app/app.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "core/material.hpp"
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

}  // namespace quev::bench
