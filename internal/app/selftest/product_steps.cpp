// The studio's product-variation steps and the teach page's defaults and edge-margin steps.
#include <fmt/format.h>

#include "app/defect/defect_panel.hpp"
#include "app/selftest/defect_values.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"
#include "core/product.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

checkResult productVariationCheck(bool enabled, uint32_t seed, double rms) {
  if (!enabled) return {{}, "product-variation: product not enabled"};
  if (!(rms >= kProductRmsMin))
    return {{}, fmt::format("product-variation: srRmsDelta {}, want >= 0.05", fixedReal(rms, 4))};
  return {{{"srRmsDelta", rms}, {"seed", seed}}, ""};
}

checkResult productOffCheck(bool enabled, double rms) {
  if (enabled) return {{}, "product-off: product still enabled"};
  if (!(rms < kProductOffRmsMax)) return {{}, fmt::format("product-off: srRmsDelta {}, want < 1e-9", fixedReal(rms, 6))};
  return {{{"srRmsDelta", rms}}, ""};
}

checkResult productOnCheck(bool enabled, uint32_t seed, double rms) {
  if (!enabled) return {{}, "product-on: product not enabled"};
  if (!(rms >= kProductRmsMin)) return {{}, fmt::format("product-on: srRmsDelta {}, want >= 0.05", fixedReal(rms, 4))};
  if (seed != 1) return {{}, fmt::format("product-on: seed {}, want 1", seed)};
  return {{{"srRmsDelta", rms}, {"seed", seed}}, ""};
}

namespace {

bool productOn(const App& a) { return a.Scene && a.Scene->Product.Enabled; }
uint32_t productSeed(const App& a) { return a.Scene ? a.Scene->Product.Seed : 0; }

selftestStep variationStep() {
  selftestStep s{"product-variation", pageStep("light")};
  s.check = [](Selftest& st) { return productVariationCheck(productOn(st.a), productSeed(st.a), srRmsDelta(st.a)); };
  return s;
}

selftestStep offStep() {
  selftestStep s{"product-off"};
  s.enter = [](App& a) {
    if (!a.Scene) return;
    core::ProductOptions o = a.Scene->Product;
    o.Enabled = false;
    a.ApplyProduct(o);
  };
  s.check = [](Selftest& st) { return productOffCheck(productOn(st.a), srRmsDelta(st.a)); };
  return s;
}

selftestStep onStep(Selftest& st) {
  selftestStep s{"product-on"};
  s.enter = [&st](App& a) {
    const core::ProductOptions o = core::DefaultProductOptions();
    a.ApplyProduct(o);
    if (DefectPanel* p = defectPage(st)) p->productOpts = o;
  };
  s.check = [](Selftest& st) { return productOnCheck(productOn(st.a), productSeed(st.a), srRmsDelta(st.a)); };
  return s;
}

constexpr int64_t kAutoStrokes = 10;
constexpr int64_t kDetectedMin = 9;
constexpr int64_t kChangedMax = 600;
constexpr int64_t kExtraMax = 6;

int64_t changedPixels(const core::GrayImage& golden, const core::GrayImage& test) {
  const size_t n = std::min(golden.Data.size(), test.Data.size());
  int64_t c = 0;
  for (size_t i = 0; i < n; ++i) c += golden.Data[i] != test.Data[i] ? 1 : 0;
  return c;
}

selftestStep defaultsStep(Selftest& st) {
  selftestStep s{"defaults-detected"};
  s.enter = [&st](App& a) {
    showDefectPage(a);
    lightsOn(a);
    DefectPanel* p = defectPage(st);
    if (!p) return;
    p->channel = 0;
    noiseOff(*p);
    p->paramsOpen = false;
    p->clearSelection();
    p->SetPaletteTool(ui::PaletteNone);
    p->ModelLoaded();
    p->Activate();
    if (a.Viewer) a.Viewer->Fit();
  };
  s.check = [&st](Selftest&) -> checkResult {
    const auto fail = [](std::string m) { return checkResult{{}, "defaults-detected: " + std::move(m)}; };
    DefectPanel* p = defectPage(st);
    if (!p || !p->Report() || !p->learned[0]) return fail("report or learned flag missing");
    int64_t autos = 0, detected = 0;
    for (const defect::strokeEntry& e : p->strokes) {
      if (!e.isAuto || !e.gv) continue;
      const core::DefectStroke& g = *e.gv;
      if (!(g.Radius >= 1.5 && g.Radius <= 3)) return fail(fmt::format("auto radius {} out of [1.5,3]", fixedReal(g.Radius, 2)));
      if (!(g.DeltaGv >= 45 && g.DeltaGv <= 90))
        return fail(fmt::format("auto deltaGv {} out of [45,90]", fixedReal(g.DeltaGv, 1)));
      ++autos;
      if (p->strokeDetected(g)) ++detected;
    }
    if (autos != kAutoStrokes) return fail(fmt::format("{} auto strokes, want {}", autos, kAutoStrokes));
    if (detected < kDetectedMin) return fail(fmt::format("{} auto strokes detected, want >= 9", detected));
    if (!p->golden || !p->test) return fail("golden/test not rendered");
    const int64_t changed = changedPixels(*p->golden, *p->test);
    if (changed > kChangedMax) return fail(fmt::format("{} changed pixels, want <= 600", changed));
    const int64_t extra = static_cast<int64_t>(p->Report()->Defects.size()) - detected;
    if (extra > kExtraMax) return fail(fmt::format("{} extra defects, want <= 6", extra));
    return {{{"autoStrokes", kAutoStrokes},
             {"detected", detected},
             {"changedPixels", changed},
             {"extraDefects", extra},
             {"srRange", rangeText(p->inspectParams[0].Materials[static_cast<size_t>(inspect::Material::Sr)])}},
            ""};
  };
  return s;
}

constexpr int64_t kEdgeDefects = 20;

selftestStep edgeStep(Selftest& st, bool on) {
  const std::string name = on ? "edge-margin-on" : "edge-margin-off";
  selftestStep s{name};
  s.enter = [&st, on](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    for (inspect::Params& par : p->inspectParams) par.EdgeMargin = on ? 6 : 0;
    p->learned = {};
    ++p->renderRev;
    p->requestRun();
  };
  s.check = [&st, name, on](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->Report()) return {{}, name + ": no report"};
    const inspect::Report& r = *p->Report();
    const auto defects = static_cast<int64_t>(r.Defects.size());
    if (on) {
      if (!(r.EdgeIgnored > 0)) return {{}, fmt::format("{}: EdgeIgnored {}, want > 0", name, r.EdgeIgnored)};
      if (defects > kEdgeDefects) return {{}, fmt::format("{}: {} defects, want <= 20", name, defects)};
      return {{{"defectsWithMargin", defects}}, ""};
    }
    if (r.EdgeIgnored != 0) return {{}, fmt::format("{}: EdgeIgnored {}, want 0", name, r.EdgeIgnored)};
    if (defects <= kEdgeDefects) return {{}, fmt::format("{}: {} defects, want > 20", name, defects)};
    return {{{"defectsWithoutMargin", defects}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> productSteps(Selftest& st) {
  return {variationStep(), offStep(), onStep(st), defaultsStep(st), edgeStep(st, false), edgeStep(st, true)};
}

}  // namespace quev::app::selftest
