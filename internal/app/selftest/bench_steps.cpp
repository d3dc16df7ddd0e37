// The alignment bench steps: a fixed scenario of misalignments, template sources and boxes
// whose reports are compared with the synthetic warp's truth and whose views are checked pixel
// by pixel.
#include "app/selftest/bench_steps.hpp"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "app/align/align_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"
#include "app/selftest/verbs.hpp"
#include "common/format.hpp"
#include "core/downsample.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::selftest {

using align::AlignPanel;

std::vector<core::AlignRoi> casualRois(int64_t w, int64_t h) {
  const double sx = static_cast<double>(w) / 5860, sy = static_cast<double>(h) / 4020;
  const auto box = [sx, sy](const char* name, double x, double y, double bw, double bh) {
    return core::AlignRoi{name, x * sx, y * sy, bw * sx, bh * sy};
  };
  return {box("R1", 4613, 1363, 346, 479), box("R2", 4775, 3257, 265, 258), box("R3", 600, 600, 300, 300),
          box("R4", 2000, 1500, 300, 300)};
}

namespace {

// The matching settings "align-border" replaces until "align-border-reset".
struct benchState {
  core::AlignConfig savedConfig;
};

checkResult fail(std::string m) { return {{}, std::move(m)}; }

AlignPanel* benchOf(const Selftest& st) { return dynamic_cast<AlignPanel*>(st.panel("align")); }

// An enter action on the bench; nothing without one.
std::function<void(App&)> onBench(Selftest& st, std::function<void(AlignPanel&)> f) {
  return [&st, f = std::move(f)](App&) {
    if (AlignPanel* ap = benchOf(st)) f(*ap);
  };
}

// A check on the bench; a missing bench fails with the step's first message.
std::function<checkResult(Selftest&)> check(std::string missing, std::function<checkResult(Selftest&, AlignPanel&)> f) {
  return [missing = std::move(missing), f = std::move(f)](Selftest& st) -> checkResult {
    AlignPanel* ap = benchOf(st);
    if (!ap) return fail(missing);
    return f(st, *ap);
  };
}

void identityWarp(AlignPanel& ap) { ap.params = core::WarpParams{}; }

void presetGeometry(AlignPanel& ap, std::string_view id) { defect::copyGeometry(ap.params, defect::warpPresetByID(id)); }

void rerun(AlignPanel& ap) {
  ap.dirty = true;
  ap.requestRun(true);
}

core::VerdictLevel truthLevel(const AlignPanel& ap) { return core::TruthLevel(ap.truth->MaxErrorPx, ap.reportConfig); }

core::TruthJudgement judgement(const AlignPanel& ap) { return core::JudgeAgainstTruth(ap.report->Level, truthLevel(ap)); }

core::AlignPose setPose(const AlignPanel& ap) { return core::TruthPose(ap.reportParams, ap.reportW, ap.reportH); }

core::AlignPose measuredPose(const AlignPanel& ap) { return core::FitPose(ap.reportW, ap.reportH, *ap.report->Fit); }

bool far(const core::AlignPose& m, const core::AlignPose& s, double px, double deg) {
  return std::abs(m.ShiftX - s.ShiftX) > px || std::abs(m.ShiftY - s.ShiftY) > px ||
         std::abs(m.ThetaDeg - s.ThetaDeg) > deg;
}

// Pixels where template and input differ by more than 8 grey values.
int64_t differingPixels(const core::GrayImage& tpl, const core::GrayImage& in) {
  const size_t n = std::min(tpl.Data.size(), in.Data.size());
  int64_t d = 0;
  for (size_t i = 0; i < n; ++i) d += std::abs(int{tpl.Data[i]} - int{in.Data[i]}) > 8 ? 1 : 0;
  return d;
}

int64_t located(const core::AlignReport& r) {
  int64_t k = 0;
  for (const auto& m : r.Matches) k += m.Located ? 1 : 0;
  return k;
}

// A packed view that goes back to the pool on every way out of the check.
struct pooled {
  ui::RGBABuffer buf;
  ~pooled() { ui::PutRGBA(std::move(buf)); }
};

int64_t pixels(const core::GrayImage& img) { return img.Width * img.Height; }

checkResult overlayCheck(Selftest&, AlignPanel& ap) {
  if (ap.viewKind != "overlay")
    return fail(fmt::format("align-overlay: default view is {}, want overlay", common::Quote(ap.viewKind)));
  if (!ap.report || !ap.truth || !ap.tpl || !ap.input) return fail("align-overlay: no report, truth or images");
  const core::GrayImage& t = *ap.tpl;
  const core::GrayImage& in = *ap.input;
  const pooled p{ui::PackOverlay(t, in)};
  const int64_t n = pixels(t);
  if (n > 0 && static_cast<int64_t>(in.Data.size()) >= n && static_cast<int64_t>(p.buf.size()) >= 4 * n) {
    for (const int64_t i : {int64_t{0}, n / 3, n / 2, n - 1}) {
      const auto at = static_cast<size_t>(i);
      const uint8_t* px = &p.buf[4 * at];
      const uint8_t tv = t.Data[at], iv = in.Data[at];
      if (px[0] != tv || px[1] != iv || px[2] != iv || px[3] != 255)
        return fail(fmt::format("align-overlay: pixel {} is {}, want template {} / input {}", i,
                                bytes(std::span<const uint8_t>(px, 4)), tv, iv));
    }
  } else {
    return fail("align-overlay: no report, truth or images");
  }
  const std::string truth = truthLevel(ap), judged = judgement(ap);
  if (ap.report->Level != core::kLevelOk || judged != "correct")
    return fail(fmt::format("align-overlay: unwarped input judged {} ({}), truth {}", ap.report->Level, judged, truth));
  return {{{"view", ap.viewKind}, {"verdict", ap.report->Level}, {"truthMaxPx", ap.truth->MaxErrorPx}}, ""};
}

checkResult slightCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report || !ap.truth || !ap.report->Fit || ap.report->Matches.size() != ap.diag.size())
    return fail("align-slight: no report, truth, fit or diagnosis");
  if (ap.reportStale()) return fail("align-slight: the fresh report is shown as stale");
  const core::AlignPose s = setPose(ap), m = measuredPose(ap);
  if (far(m, s, 0.8, 0.1))
    return fail(fmt::format("align-slight: measured pose {} is far from the set pose {}", plusV(m), plusV(s)));
  const std::string truth = truthLevel(ap), judged = judgement(ap);
  if (ap.report->Level != core::kLevelOk || judged != "correct")
    return fail(fmt::format("align-slight: a slight shift was judged {} ({}, reasons {}), truth {}, max truth error {:.3f} px",
                            ap.report->Level, judged, plusV(ap.report->Reasons), truth, ap.truth->MaxErrorPx));
  int64_t leaving = 0;
  for (const auto& d : ap.diag) leaving += d.InsideShare < 1 ? 1 : 0;
  double worst = 0;
  for (size_t i = 0; i < ap.diag.size() && i < ap.truth->PerRoiErrorPx.size(); ++i)
    if (ap.diag[i].MatchErrPx > worst) worst = ap.diag[i].MatchErrPx;  // a NaN never compares larger
  return {{{"verdict", ap.report->Level},
           {"judgement", judged},
           {"truthMaxPx", ap.truth->MaxErrorPx},
           {"roisLeavingTheImage", leaving},
           {"worstMatchErrPx", worst}},
          ""};
}

// The three-fold drop, check windows and leftover of an aligned image (the design and the
// aligned steps share them); factor is the allowed multiple of the OK threshold.
std::optional<checkResult> alignedFigures(std::string_view step, const align::alignedResult& r, const AlignPanel& ap,
                                          int factor, std::string_view times) {
  if (!(r.after < r.before / 3))
    return fail(fmt::format("{}: mean grey difference {:.2f} -> {:.2f}, want at least a three-fold drop", step, r.before,
                            r.after));
  if (r.check.Windows < 8)
    return fail(fmt::format("{}: only {} of {} check windows found again", step, r.check.Windows, r.check.Total));
  const double ok = ap.reportConfig.OkResidualPx;
  if (r.check.MaxPx > factor * ok)
    return fail(fmt::format("{}: {:.2f} px still left over (max), more than {} the OK threshold {:.2f}", step,
                            r.check.MaxPx, times, ok));
  return std::nullopt;
}

checkResult alignedCheck(Selftest&, AlignPanel& ap) {
  const align::alignedRef r = ap.alignedNow();
  if (!r || !ap.report || !ap.report->Fit || !ap.tpl || !ap.input)
    return fail("align-aligned: no aligned image after a finished run");
  if (r->fit == core::WarpToSimilarity(ap.reportParams, ap.reportW, ap.reportH))
    return fail("align-aligned: the aligned image was made with the true warp");
  if (auto f = alignedFigures("align-aligned", *r, ap, 2, "twice")) return *f;
  const pooled p{align::packAlignView("alignedOverlay", *ap.tpl, *ap.input, r.get())};
  const auto i = static_cast<size_t>(pixels(*ap.tpl) / 2);
  const core::GrayImage& re = r->re.Image;
  if (p.buf.size() < 4 * (i + 1) || re.Data.size() <= i || ap.tpl->Data.size() <= i)
    return fail("align-aligned: no aligned image after a finished run");
  const uint8_t* px = &p.buf[4 * i];
  if (px[0] != ap.tpl->Data[i] || px[1] != re.Data[i] || px[2] != px[1])
    return fail(fmt::format("align-aligned: overlay pixel {} is {}", i, bytes(std::span<const uint8_t>(px, 3))));
  return {{{"greyDiffBefore", r->before},
           {"greyDiffAfter", r->after},
           {"checkWindows", r->check.Windows},
           {"checkTotal", r->check.Total},
           {"leftoverMaxWorkingPx", r->check.MaxPx},
           {"leftoverRmsWorkingPx", r->check.RmsPx}},
          ""};
}

checkResult borderCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report || ap.diag.size() != ap.report->Matches.size()) return fail("align-border: no report or diagnosis");
  if (ap.reportStale()) return fail("align-border: the fresh report is shown as stale");
  int idx = -1;
  for (size_t i = 0; i < ap.diag.size(); ++i) {
    if (!(ap.diag[i].InsideShare < 0.99)) continue;
    if (idx < 0 || ap.diag[i].OverhangPx > ap.diag[static_cast<size_t>(idx)].OverhangPx) idx = static_cast<int>(i);
  }
  if (idx < 0) return {{{"skipped", "no ROI of this model leaves the image under the slight shift"}}, ""};
  const std::string& name = ap.report->Matches[static_cast<size_t>(idx)].Name;
  if (ap.report->Level == core::kLevelOk)
    return fail(fmt::format("align-border: the strict matcher passed although {} leaves the image", name));
  const std::vector<align::roiNote> notes = ap.roiNotes();
  for (const auto& n : notes)
    if (n.text.starts_with(name) && n.level != core::kLevelOk)
      return {{{"roi", name},
               {"verdict", ap.report->Level},
               {"matchErrPx", ap.diag[static_cast<size_t>(idx)].MatchErrPx},
               {"notes", notes.size()}},
              ""};
  return fail(fmt::format("align-border: no diagnosis line for {}: {}", name, plusV(notes)));
}

checkResult offsetCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report || !ap.truth || !ap.report->Fit || !ap.tpl || !ap.input) return fail("align-offset: no report, truth or fit");
  const double want = defect::warpPresetByID("severe").Tx;
  const double t = ap.lastScale * ap.reportParams.Tx;
  if (std::abs(t - want) > 1e-9) return fail(fmt::format("align-offset: report used tx {:.3f}, want {:.3f}", t, want));
  const int64_t d = differingPixels(*ap.tpl, *ap.input), n = pixels(*ap.tpl);
  if (20 * d < n)
    return fail(fmt::format("align-offset: only {} of {} pixels differ, the offset did not reach the image", d, n));
  const core::AlignPose s = setPose(ap), m = measuredPose(ap);
  if (std::hypot(s.ShiftX, s.ShiftY) < 10)
    return fail(fmt::format("align-offset: true centre shift only ({:.2f}, {:.2f}) working px", s.ShiftX, s.ShiftY));
  if (far(m, s, 1.5, 0.3))
    return fail(fmt::format("align-offset: measured pose {} is far from the set pose {}", plusV(m), plusV(s)));
  const std::string truth = truthLevel(ap), judged = judgement(ap);
  if (judged != "correct")
    return fail(fmt::format("align-offset: verdict {} but truth {} ({}), max truth error {:.3f} px", ap.report->Level,
                            truth, judged, ap.truth->MaxErrorPx));
  return {{{"verdict", ap.report->Level},
           {"judgement", judged},
           {"truthMaxPx", ap.truth->MaxErrorPx},
           {"setShift", {s.ShiftX, s.ShiftY}},
           {"measuredShift", {m.ShiftX, m.ShiftY}},
           {"differingPixels", d}},
          ""};
}

checkResult liftCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report || !ap.truth || std::isnan(ap.truth->MaxErrorPx) || !ap.tpl || !ap.input)
    return fail("align-lift: no report or truth comparison");
  const core::WarpParams lift = defect::warpPresetByID("lift");
  if (ap.reportParams.TiltX != lift.TiltX || ap.reportParams.TiltY != lift.TiltY)
    return fail(fmt::format("align-lift: report used tilt ({}, {}), want ({}, {})", g(ap.reportParams.TiltX),
                            g(ap.reportParams.TiltY), g(lift.TiltX), g(lift.TiltY)));
  const int64_t d = differingPixels(*ap.tpl, *ap.input), n = pixels(*ap.tpl);
  if (50 * d < n) return fail(fmt::format("align-lift: only {} of {} pixels differ, the lift did not reach the image", d, n));
  return {{{"verdict", ap.report->Level},
           {"truth", truthLevel(ap)},
           {"judgement", judgement(ap)},
           {"truthMaxPx", ap.truth->MaxErrorPx},
           {"differingPixels", d}},
          ""};
}

checkResult designCheck(Selftest& st, AlignPanel& ap) {
  if (!ap.report || !ap.truth) return fail("align-design: no report or truth comparison");
  if (ap.reportStale()) return fail("align-design: the fresh report is shown as stale");
  if (!ap.design || !ap.tpl || ap.tpl.get() != ap.design->img.get())
    return fail("align-design: the template is not the cached design picture");
  if (!st.a.Scene) return fail("align-design: downsample the median: no model loaded");
  const common::Result<core::GrayImage> med = core::DownsampleArea(st.a.Scene->Median, ap.scale);
  if (!med) return fail(fmt::format("align-design: downsample the median: {}", med.error().Message()));
  const int64_t n = pixels(*ap.tpl), mn = pixels(*med);
  if (mn != n) return fail(fmt::format("align-design: design template {} px, median at scale {} {} px", n, ap.scale, mn));
  int64_t f = 0;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) f += ap.tpl->Data[i] != med->Data[i] ? 1 : 0;
  if (n >= 100 * f)
    return fail(fmt::format(
        "align-design: only {} of {} template pixels differ from the median, the design picture still carries its texture",
        f, n));
  const core::DesignInfo& di = ap.designInfo;
  if (di.Tried < 1) return fail(fmt::format("align-design: registration tried {} windows, want more than 0", di.Tried));
  if (!di.Registered)
    return fail(fmt::format("align-design: the design picture was not registered ({} of {} windows located, {} inliers)",
                            di.Windows, di.Tried, di.Inliers));
  int64_t k = 0;
  for (const auto& m : ap.report->Matches) {
    if (!m.Located) continue;
    if (m.Ncc >= 0.95)
      return fail(fmt::format("align-design: ROI {} matched the design picture with NCC {:.3f}, want below 0.95", m.Name,
                              m.Ncc));
    ++k;
  }
  if (k < 4)
    return fail(fmt::format("align-design: only {} machine ROIs located on the design picture, want at least 4", k));
  if (ap.report->Level == core::kLevelNg)
    return fail(fmt::format("align-design: verdict {} on the machine ROIs, want not NG", ap.report->Level));
  const align::alignedRef r = ap.alignedNow();
  if (!r) return fail("align-design: no aligned image after a finished run");
  if (auto bad = alignedFigures("align-design", *r, ap, 3, "three times")) return *bad;
  return {{{"verdict", ap.report->Level},
           {"meanNcc", ap.report->MeanNcc},
           {"registered", di.Registered},
           {"inliers", di.Inliers},
           {"truthMaxPx", ap.truth->MaxErrorPx},
           {"greyDiffBefore", r->before},
           {"greyDiffAfter", r->after},
           {"leftoverMaxWorkingPx", r->check.MaxPx}},
          ""};
}

checkResult casualCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report) return fail("align-casual: no report");
  if (ap.reportStale()) return fail("align-casual: the fresh report is shown as stale");
  const int64_t k = located(*ap.report);
  if (ap.report->Level == core::kLevelOk && k >= 4)
    return fail(fmt::format("align-casual: the design template passed {} casual ROIs with verdict {}", k, ap.report->Level));
  if (ap.report->MeanNcc >= 0.9)
    return fail(fmt::format("align-casual: mean NCC {:.3f} on the design template, want below 0.9", ap.report->MeanNcc));
  return {{{"verdict", ap.report->Level}, {"located", k}, {"meanNcc", ap.report->MeanNcc}}, ""};
}

checkResult casualImageCheck(Selftest&, AlignPanel& ap) {
  if (!ap.report) return fail("align-casual-image: no report");
  const int64_t k = located(*ap.report);
  if (ap.report->Level != core::kLevelOk || k < 4 || !(ap.report->MeanNcc > 0.95))
    return fail(fmt::format(
        "align-casual-image: verdict {}, {} located, mean NCC {:.3f}, want all 4 located and above 0.95",
        ap.report->Level, k, ap.report->MeanNcc));
  return {{{"verdict", ap.report->Level}, {"meanNcc", ap.report->MeanNcc}}, ""};
}

void machineBoxes(App& a, AlignPanel& ap) {
  ap.rois = a.Scene ? align::cloneRois(a.Scene->MachineRois) : std::vector<core::AlignRoi>{};
}

}  // namespace

std::vector<selftestStep> benchSteps(Selftest& st) {
  auto state = std::make_shared<benchState>();
  App& a = st.a;
  std::vector<selftestStep> out;
  const auto step = [&out](std::string name, std::function<void(App&)> enter,
                           std::function<checkResult(Selftest&)> chk = {}) {
    selftestStep s{std::move(name), std::move(enter)};
    s.check = std::move(chk);
    out.push_back(std::move(s));
  };

  step("align-template-image", onBench(st, [](AlignPanel& ap) {
         ap.tplSource = "image";
         rerun(ap);
       }));
  step("align-overlay",
       [&st](App& app) {
         pageStep("align")(app);  // the bench's hook re-runs it
         if (AlignPanel* ap = benchOf(st)) {
           identityWarp(*ap);
           ap->occs.clear();
           rerun(*ap);
         }
       },
       check("align-overlay: no report, truth or images", overlayCheck));
  step("align-slight", onBench(st, [](AlignPanel& ap) {
         identityWarp(ap);
         presetGeometry(ap, "slight");
         rerun(ap);
       }),
       check("align-slight: no report, truth, fit or diagnosis", slightCheck));
  step("align-aligned", onBench(st, [](AlignPanel& ap) {
         ap.viewKind = "alignedOverlay";
         ap.requestView();
       }),
       check("align-aligned: no aligned image after a finished run", alignedCheck));
  step("align-aligned-zoom", onBench(st, [&a](AlignPanel& ap) {
         const align::alignedRef r = ap.alignedNow();
         if (r && r->check.Windows >= 1 && a.Viewer) a.Viewer->ZoomOn(r->check.Worst.X, r->check.Worst.Y, 4);
       }),
       [](Selftest& s) -> checkResult {
         const float z = s.a.Viewer ? s.a.Viewer->Zoom() : 0;
         if (z < 3.9f || z > 4.1f) return fail(fmt::format("align-aligned-zoom: zoom {:.2f}, want 4", z));
         return {{{"zoom", static_cast<double>(z)}}, ""};
       });
  step("align-aligned-reset", onBench(st, [&a](AlignPanel& ap) {
         ap.viewKind = "overlay";
         ap.requestView();
         if (a.Viewer) a.Viewer->Fit();
       }));
  step("align-border", onBench(st, [state](AlignPanel& ap) {
         state->savedConfig = ap.config;
         ap.config.MinOverlap = 0;  // strict matching
         ap.requestRun(true);
       }),
       check("align-border: no report or diagnosis", borderCheck));
  step("align-border-reset", onBench(st, [state](AlignPanel& ap) {
         ap.config = state->savedConfig;
         identityWarp(ap);
         rerun(ap);
       }));
  step("align-offset", onBench(st, [](AlignPanel& ap) {
         ap.tool = std::string(align::kToolNone);
         presetGeometry(ap, "severe");
         rerun(ap);
       }),
       check("align-offset: no report, truth or fit", offsetCheck));
  step("align-lift", onBench(st, [](AlignPanel& ap) {
         identityWarp(ap);
         presetGeometry(ap, "lift");
         rerun(ap);
       }),
       check("align-lift: no report or truth comparison", liftCheck));
  step("align-reset", onBench(st, [](AlignPanel& ap) {
         identityWarp(ap);
         rerun(ap);
       }));
  step("align-design", onBench(st, [&a](AlignPanel& ap) {
         ap.tplSource = "design";
         identityWarp(ap);
         presetGeometry(ap, "slight");
         ap.occs.clear();
         machineBoxes(a, ap);
         rerun(ap);
       }),
       check("align-design: no report or truth comparison", designCheck));
  step("align-casual", onBench(st, [&a](AlignPanel& ap) {
         ap.rois = a.Scene ? casualRois(a.Scene->W, a.Scene->H) : std::vector<core::AlignRoi>{};
         ap.selected = -1;
         rerun(ap);
       }),
       check("align-casual: no report", casualCheck));
  step("align-casual-image", onBench(st, [](AlignPanel& ap) {
         ap.tplSource = "image";
         rerun(ap);
       }),
       check("align-casual-image: no report", casualImageCheck));
  step("align-design-reset", onBench(st, [&a](AlignPanel& ap) {
         ap.tplSource = "design";
         machineBoxes(a, ap);
         ap.selected = -1;
         identityWarp(ap);
         rerun(ap);
       }));
  return out;
}

}  // namespace quev::app::selftest
