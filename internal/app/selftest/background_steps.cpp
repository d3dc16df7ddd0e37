// The background and tile-rule steps: the global against the local background on a tight metal
// interval, then SR's per-tile rules one by one and together, with the rule bits they leave.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/selftest/families.hpp"
#include "app/selftest/page_prelude.hpp"

namespace quev::app::selftest {

namespace {

using defect::DefectPanel;
using inspect::Material;

constexpr size_t kSR = static_cast<size_t>(Material::Sr);
constexpr size_t kMetal = static_cast<size_t>(Material::Metal);
// The tight metal interval reaches this far above the learned metal mean.
constexpr double kTightAbove = 22;

struct materialDefects {
  int64_t count = 0;
  int64_t maxArea = 0;
};

materialDefects defectsOf(const inspect::Report& r, Material m) {
  materialDefects d;
  for (const inspect::Defect& e : r.Defects) {
    if (e.Material != m) continue;
    ++d.count;
    d.maxArea = std::max(d.maxArea, e.Area);
  }
  return d;
}

inspect::MaterialParams& redMaterial(DefectPanel& p, size_t m) { return p.inspectParams[0].Materials[m]; }

std::string metalRange(DefectPanel& p) { return rangeText(redMaterial(p, kMetal)); }

void unlearnAll(DefectPanel& p) { p.learned = {}; }

void setRadiusAll(DefectPanel& p, int64_t radius) {
  for (inspect::Params& ip : p.inspectParams) ip.BackgroundRadius = radius;
}

// Defect page on screen, light prelude, no strokes, quiet red with fresh parameters.
void cleanRed(App& a, DefectPanel& p) {
  showDefectPage(a);
  lightsOn(a);
  p.strokes.clear();
  quietRed(p);
  p.resetInspect();
}

// The metal interval from 0 to just above the last report's metal mean; without a report the
// step sets nothing and runs nothing, so its check finds no report.
void tightMetal(DefectPanel& p, int64_t size) {
  if (!p.lastReport) return;
  inspect::MaterialParams& m = redMaterial(p, kMetal);
  m.Low = 0;
  m.High = std::min(255.0, std::ceil(p.lastReport->PerMaterial[kMetal].Mean + kTightAbove));
  m.Size = size;
  m.MinArea = 1;
  p.requestRun();
}

checkResult fail(std::string msg) { return {{}, std::move(msg)}; }

std::vector<selftestStep> backgroundSteps() {
  auto globalFlagged = std::make_shared<int64_t>(0);
  std::vector<selftestStep> out;

  out.push_back(defectPageStep(
      "bg-global-learn",
      [](App& a, DefectPanel& p) {
        cleanRed(a, p);
        setRadiusAll(p, 0);
        unlearnAll(p);
        ++p.renderRev;
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport || !p.learned[0]) return fail("bg-global-learn: report or learned flag missing");
        return {{{"metalRange", metalRange(p)}}, ""};
      }));

  out.push_back(defectPageStep(
      "bg-global-blobs", [](App&, DefectPanel& p) { tightMetal(p, 3); },
      [globalFlagged](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("bg-global-blobs: no report");
        const inspect::Report& r = *p.lastReport;
        const materialDefects metal = defectsOf(r, Material::Metal);
        if (metal.maxArea < 5000)
          return fail(fmt::format("bg-global-blobs: largest metal defect {} px, want >= 5000", metal.maxArea));
        *globalFlagged = r.PerMaterial[kMetal].Bright;
        return {{{"metalDefects", metal.count},
                 {"metalMaxArea", metal.maxArea},
                 {"metalFlagged", r.PerMaterial[kMetal].Bright}},
                ""};
      }));

  out.push_back(defectPageStep(
      "bg-local-learn",
      [](App&, DefectPanel& p) {
        setRadiusAll(p, 2);
        unlearnAll(p);
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport || !p.learned[0]) return fail("bg-local-learn: report or learned flag missing");
        const inspect::Report& r = *p.lastReport;
        const inspect::Params& red = p.inspectParams[0];
        if (red.BackgroundRadius != 2)
          return fail(fmt::format("bg-local-learn: radius {}, want {}", red.BackgroundRadius, 2));
        if (red.Materials[kMetal].Low < 30)
          return fail(fmt::format("bg-local-learn: metal Low {:.0f}, want >= 30", red.Materials[kMetal].Low));
        const int64_t enabled = enabledPixels(r, red);
        if (enabled < 20 * r.FlaggedPixels)
          return fail(
              fmt::format("bg-local-learn: {} flagged of {} enabled pixels (>5%)", r.FlaggedPixels, enabled));
        const bool metalLocal = red.Materials[kMetal].LocalBackground, srLocal = red.Materials[kSR].LocalBackground;
        if (!metalLocal || srLocal)
          return fail(fmt::format("bg-local-learn: local background flags metal={} sr={}", metalLocal, srLocal));
        return {{{"metalRange", metalRange(p)}, {"goodFlagged", r.FlaggedPixels}}, ""};
      }));

  out.push_back(defectPageStep(
      "bg-local-dots", [](App&, DefectPanel& p) { tightMetal(p, 1); },
      [globalFlagged](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("bg-local-dots: no report");
        const inspect::Report& r = *p.lastReport;
        const materialDefects metal = defectsOf(r, Material::Metal);
        const int64_t flagged = r.PerMaterial[kMetal].Bright;
        if (metal.count < 20) return fail(fmt::format("bg-local-dots: {} metal defects, want >= 20", metal.count));
        if (metal.maxArea > 400)
          return fail(fmt::format("bg-local-dots: largest metal defect {} px, want <= 400", metal.maxArea));
        if (flagged * 10 >= *globalFlagged)
          return fail(
              fmt::format("bg-local-dots: {} flagged vs {} with the global interval", flagged, *globalFlagged));
        return {{{"metalDefects", metal.count},
                 {"metalMaxArea", metal.maxArea},
                 {"metalFlagged", flagged},
                 {"globalFlagged", *globalFlagged}},
                ""};
      }));
  return out;
}

// The first defect whose rules are not the interval rule alone, or none.
const inspect::Defect* notIntervalOnly(const inspect::Report& r) {
  for (const inspect::Defect& d : r.Defects)
    if (d.Rules != inspect::kRuleInterval) return &d;
  return nullptr;
}

// The first material with tiles, as "material %d has %d tiles", or empty.
std::string tiledMaterial(const inspect::Report& r) {
  for (size_t m = 0; m < r.PerMaterial.size(); ++m)
    if (r.PerMaterial[m].Tiles != 0) return fmt::format("material {} has {} tiles", m, r.PerMaterial[m].Tiles);
  return {};
}

std::vector<const inspect::Defect*> srDefects(const inspect::Report& r) {
  std::vector<const inspect::Defect*> v;
  for (const inspect::Defect& d : r.Defects)
    if (d.Material == Material::Sr) v.push_back(&d);
  return v;
}

inspect::TileRule tileRule(double level, int64_t size) { return {true, level, level, size, size}; }

// Values of "tile-abs" the later tile steps compare with.
struct absRuleCounts {
  int64_t flagged = 0;
  int64_t srDefects = 0;
};

std::vector<selftestStep> tileSteps() {
  auto abs = std::make_shared<absRuleCounts>();
  std::vector<selftestStep> out;

  out.push_back(defectPageStep(
      "tile-setup",
      [](App& a, DefectPanel& p) {
        cleanRed(a, p);
        unlearnAll(p);
        ++p.renderRev;
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport || !p.learned[0]) return fail("tile-setup: report or learned flag missing");
        const inspect::Report& r = *p.lastReport;
        if (std::string t = tiledMaterial(r); !t.empty()) return fail("tile-setup: " + t + " with the tile rules off");
        if (const inspect::Defect* d = notIntervalOnly(r))
          return fail(fmt::format("tile-setup: defect rules {}, want interval only", d->Rules));
        return {{{"defects", r.Defects.size()}, {"flagged", r.FlaggedPixels}}, ""};
      }));

  out.push_back(defectPageStep(
      "tile-abs",
      [](App&, DefectPanel& p) {
        inspect::MaterialParams& sr = redMaterial(p, kSR);
        sr.IntervalOff = true;
        sr.Abs = tileRule(4, 1);
        sr.Size = 1;
        sr.MinArea = 1;
        p.paramsOpen = true;
        p.requestRun();
      },
      [abs](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("tile-abs: no report");
        const inspect::Report& r = *p.lastReport;
        const inspect::MaterialStats& sr = r.PerMaterial[kSR];
        const inspect::MaterialStats& metal = r.PerMaterial[kMetal];
        if (sr.Tiles <= 0) return fail(fmt::format("tile-abs: SR tiles {}, want > 0", sr.Tiles));
        if (!(sr.TileMeanMin > 0)) return fail(fmt::format("tile-abs: SR tile mean min {:.2f}, want > 0", sr.TileMeanMin));
        if (sr.TileMeanMax < sr.TileMeanMin)
          return fail(fmt::format("tile-abs: SR tile mean max {:.2f} < min {:.2f}", sr.TileMeanMax, sr.TileMeanMin));
        if (sr.Bright + sr.Dark <= 0)
          return fail(fmt::format("tile-abs: SR flagged {} bright + {} dark, want > 0", sr.Bright, sr.Dark));
        if (metal.Tiles != 0)
          return fail(fmt::format("tile-abs: metal has {} tiles although no tile rule is enabled", metal.Tiles));
        const auto srs = srDefects(r);
        for (const inspect::Defect* d : srs) {
          if ((d->Rules & inspect::kRuleAbs) == 0 || (d->Rules & (inspect::kRuleInterval | inspect::kRulePct)) != 0)
            return fail(fmt::format("tile-abs: SR defect rules {}, want abs only", d->Rules));
          if (!(d->Excess > 0)) return fail(fmt::format("tile-abs: SR defect excess {:.2f}, want > 0", d->Excess));
        }
        if (srs.empty()) return fail("tile-abs: no SR defect found");
        abs->flagged = r.FlaggedPixels;
        abs->srDefects = static_cast<int64_t>(srs.size());
        return {{{"tiles", sr.Tiles},
                 {"tileMeanMin", sr.TileMeanMin},
                 {"tileMeanMax", sr.TileMeanMax},
                 {"srDefects", srs.size()},
                 {"flagged", r.FlaggedPixels}},
                ""};
      }));

  out.push_back(defectPageStep(
      "tile-pct",
      [](App&, DefectPanel& p) {
        inspect::MaterialParams& sr = redMaterial(p, kSR);
        sr.Abs.Enabled = false;
        sr.Pct = tileRule(30, 1);
        p.paramsOpen = true;
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("tile-pct: no report");
        const inspect::Report& r = *p.lastReport;
        const inspect::MaterialStats& sr = r.PerMaterial[kSR];
        if (sr.Tiles <= 0) return fail(fmt::format("tile-pct: SR tiles {}, want > 0", sr.Tiles));
        const auto srs = srDefects(r);
        for (const inspect::Defect* d : srs)
          if ((d->Rules & inspect::kRulePct) == 0 || (d->Rules & (inspect::kRuleInterval | inspect::kRuleAbs)) != 0)
            return fail(fmt::format("tile-pct: SR defect rules {}, want pct only", d->Rules));
        if (srs.empty()) return fail("tile-pct: no SR defect found");
        return {{{"tiles", sr.Tiles}, {"srDefects", srs.size()}, {"flagged", r.FlaggedPixels}}, ""};
      }));

  out.push_back(defectPageStep(
      "tile-union",
      [](App&, DefectPanel& p) {
        inspect::MaterialParams& sr = redMaterial(p, kSR);
        sr.IntervalOff = false;
        sr.Pct.Enabled = false;
        sr.Abs.Enabled = true;
        p.requestRun();
      },
      [abs](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("tile-union: no report");
        const inspect::Report& r = *p.lastReport;
        if (r.FlaggedPixels < abs->flagged)
          return fail(fmt::format("tile-union: {} flagged, fewer than the {} of the abs rule alone", r.FlaggedPixels,
                                  abs->flagged));
        const auto srs = srDefects(r);
        const auto withAbs = std::count_if(srs.begin(), srs.end(),
                                           [](const inspect::Defect* d) { return (d->Rules & inspect::kRuleAbs) != 0; });
        if (withAbs == 0) return fail("tile-union: no SR defect carries the abs rule");
        return {{{"flagged", r.FlaggedPixels}, {"absSRDefects", withAbs}, {"defects", r.Defects.size()}}, ""};
      }));

  out.push_back(defectPageStep(
      "tile-size",
      [](App&, DefectPanel& p) {
        inspect::MaterialParams& sr = redMaterial(p, kSR);
        sr.IntervalOff = true;
        sr.Abs.BrightSize = 33;
        sr.Abs.DarkSize = 33;
        p.paramsOpen = false;
        p.requestRun();
      },
      [abs](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("tile-size: no report");
        const inspect::Report& r = *p.lastReport;
        if (r.Filtered <= 0) return fail(fmt::format("tile-size: filtered {}, want > 0", r.Filtered));
        const auto srs = srDefects(r);
        for (const inspect::Defect* d : srs)
          if (d->Area <= 32) return fail(fmt::format("tile-size: SR defect area {}, want >= 33", d->Area));
        if (static_cast<int64_t>(srs.size()) > abs->srDefects)
          return fail(fmt::format("tile-size: {} SR defects, more than the {} with size 1", srs.size(), abs->srDefects));
        return {{{"filtered", r.Filtered}, {"srDefects", srs.size()}, {"wasSRDefects", abs->srDefects}}, ""};
      }));

  out.push_back(defectPageStep(
      "tile-reset",
      [](App&, DefectPanel& p) {
        p.resetInspect();
        unlearnAll(p);
        p.paramsOpen = false;
        ++p.renderRev;
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.lastReport) return fail("tile-reset: no report");
        const inspect::Report& r = *p.lastReport;
        if (const inspect::Defect* d = notIntervalOnly(r))
          return fail(fmt::format("tile-reset: defect rules {}, want interval only", d->Rules));
        if (std::string t = tiledMaterial(r); !t.empty())
          return fail("tile-reset: " + t + " with the default parameters");
        return {{{"defects", r.Defects.size()}, {"flagged", r.FlaggedPixels}}, ""};
      }));
  return out;
}

}  // namespace

std::vector<selftestStep> backgroundTileSteps(Selftest&) {
  std::vector<selftestStep> out = backgroundSteps();
  for (selftestStep& s : tileSteps()) out.push_back(std::move(s));
  return out;
}

}  // namespace quev::app::selftest
