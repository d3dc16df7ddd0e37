// The studio's output panel: output settings and the save button, the scenario and live-link
// sections, the scene summary and the last saved capture.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/studio/scenario.hpp"
#include "app/studio/studio_publish.hpp"
#include "app/studio/studio_save.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"
#include "ui/tables.hpp"

namespace quev::app::studio {

using defect::DefectPanel;
using kvRows = std::vector<std::pair<std::string, std::string>>;

namespace {

void drawOutputSection(DefectPanel& p) {
  defect::studioOutput& out = p.studio;
  if (out.openOut) {
    ImGui::SetNextItemOpen(true);
    out.openOut = false;
  }
  if (!ui::Section(T("studio.section.output"), "studio-out")) return;
  ui::Note(T("studio.out.note"));
  const std::string exe = p.svc->findCameraExe();
  if (!exe.empty()) ui::Note(T("defect.snap.camera", "path", exe));
  else ui::Warn(T("studio.out.noCamera"));
  if (ui::InputText(T("studio.out.dir"), "studio-dir", out.dir, T("studio.out.dirHint"))) out.fromScenario.clear();
  if (!out.fromScenario.empty()) ui::Warn(T("studio.out.fromScenario", "msg", out.fromScenario));
  ui::Check("Red", "studio-ch-r", out.channels[0]);
  ui::Check("Green", "studio-ch-g", out.channels[1]);
  ui::Check("Blue", "studio-ch-b", out.channels[2]);
  ui::Check(T("studio.out.good"), "studio-good", out.good);
  ui::Check(T("studio.out.recipe"), "studio-recipe", out.recipe);
  const std::string save = T("studio.out.save");
  const bool enabled = (!exe.empty() || out.recipe) && !p.a.Jobs.Busy(kStudioSaveJob);
  if (!ui::ButtonSized(save, "studio-save", ImVec2(ui::ButtonWidth(save), ImGui::GetFrameHeight() + 2), enabled))
    return;
  if (!out.recipe && std::none_of(out.channels.begin(), out.channels.end(), [](bool c) { return c; })) {
    out.msgKey = "studio.out.noChannel";
    out.msgText.clear();
    out.msgErr = true;
    return;
  }
  out.fromScenario.clear();
  requestSaveCapture(p);
}

std::string lightLine(const core::LightSetting& l) {
  static constexpr const char* kLetters[] = {"R", "G", "B"};
  std::string out;
  for (size_t i = 0; i < l.Channels.size() && i < 3; ++i) {
    const core::LightChannel& c = l.Channels[i];
    if (!out.empty()) out += " / ";
    out.append(kLetters[i]).append(c.Enable ? " " + ui::F(0, c.Value) : " off");
  }
  return out;
}

void drawSummary(DefectPanel& p) {
  if (!ui::Section(T("studio.section.summary"), "studio-sum")) return;
  const model::Scene& sc = *p.a.Scene;
  const core::ProductOptions& prod = sc.Product;
  const std::string product =
      prod.Enabled ? T("studio.sum.productOn", "strength", ui::F(2, prod.Strength), "seed", std::to_string(prod.Seed))
                   : T("studio.sum.productOff");
  const auto warp = snap::Recipe().WithWarp(p.warp).Warp;
  size_t defects = 0;
  for (const defect::strokeEntry& e : p.strokes)
    if (e.gv && e.enabled) ++defects;
  ui::KVTable("studio-kv",
              {{T("studio.sum.model"), sc.Info.ID},
               {T("studio.sum.size"), fmt::format("{}x{}", sc.W, sc.H)},
               {T("studio.sum.product"), product},
               {T("studio.sum.light"), lightLine(p.a.Light)},
               {T("studio.sum.noise"), T("studio.sum.noiseValue", "read", ui::F(1, p.noise.ReadSigma), "shot",
                                         ui::F(2, p.noise.ShotGain), "seed", std::to_string(p.noise.Seed))},
               {T("studio.sum.warp"), warp ? defect::warpSummary(*warp) : T("studio.sum.warpNone")},
               {T("studio.sum.defects"), fmt::format("{} / {}", defects, p.strokes.size())}});
}

void drawLast(const defect::studioOutput& out) {
  if (!out.last || !ui::Section(T("studio.section.last"), "studio-last-sec")) return;
  const snap::Meta& m = *out.last;
  std::vector<std::string> names;
  for (const snap::Image& im : m.Images) names.push_back(im.Channel + "-" + im.Kind);
  std::sort(names.begin(), names.end());
  std::string images;
  for (const std::string& n : names) images.append(images.empty() ? "" : ", ").append(n);
  kvRows rows = {{T("defect.snap.folder"), out.lastDir},
                 {T("defect.snap.producer"), m.Producer},
                 {T("defect.snap.created"), m.Created},
                 {T("defect.snap.images"), images},
                 {T("defect.snap.defects"), std::to_string(m.Recipe.Defects.size())}};
  if (m.Recipe.Warp) rows.emplace_back(T("defect.snap.warp"), defect::warpSummary(*m.Recipe.Warp));
  ui::KVTable("studio-last", rows);
}

}  // namespace

void drawOutputPanel(DefectPanel& p) {
  if (!p.a.Scene) return;
  ensureOutputDefaults(p);
  drawOutputSection(p);
  const defect::studioOutput& out = p.studio;
  if (!out.msgKey.empty()) {
    const std::string line = T(out.msgKey, "msg", out.msgText);
    if (out.msgErr) ui::Warn(line);
    else ui::Note(line);
  }
  drawScenarioSection(p);
  drawLiveStudio(p);
  drawSummary(p);
  drawLast(p.studio);
}

}  // namespace quev::app::studio
