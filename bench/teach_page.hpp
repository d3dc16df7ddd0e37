// A headless frame and a teach (or another profile's) application on a plain Metal model of
// w x h, for page frames.
#pragma once

#include <functional>
#include <memory>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"
#include "core/material.hpp"
#include "imgui.h"
#include "inspect/report.hpp"
#include "ui/headless.hpp"
#include "ui/tabs.hpp"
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

// One frame of the defect page as the shell lays it out: sub-tabs, both columns, the dialogs.
inline void DrawDefectPage(app::defect::DefectPanel& page) {
  const app::SubTabList subs = page.SubTabs();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(1600, 30));
  ImGui::Begin("subs", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ui::SubTabStrip("subtabs", subs.items, subs.selected, page.SubTabNote());
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(0, 30));
  ImGui::SetNextWindowSize(ImVec2(340, 970));
  ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  page.DrawLeft();
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(1220, 30));
  ImGui::SetNextWindowSize(ImVec2(380, 970));
  ImGui::Begin("right", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  page.DrawRight();
  ImGui::End();
  page.DrawDialogs();
}

}  // namespace quev::bench
