// The legacy start and the taught-alignment flow steps: attach, draw, confirm, channels, edit.
#include <fmt/format.h>

#include <memory>

#include "app/align/flow_panel.hpp"
#include "app/defect/align_explain.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/flow_state.hpp"
#include "app/selftest/pages.hpp"
#include "core/light.hpp"
#include "core/realign.hpp"
#include "core/warp.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

const char* stateName(defect::alignState s) { return defect::key(s); }

double nominalDiff(const App& a, const DefectPanel& dp, const core::GrayImage& img) {
  if (!a.Scene) return 0;
  const core::GrayImage nominal = core::RenderChannel(a.Scene->Light, a.Light.Clone(), dp.Channel());
  return core::MeanAbsDiff(img, nominal).Mean;
}

align::AlignFlowPanel* flowPanel(Selftest& st, std::string_view id, bool visibleOnly) {
  Panel* p = visibleOnly ? st.panel(id) : st.a.panelByID(id);
  return dynamic_cast<align::AlignFlowPanel*>(p);
}

std::string explanation(const App& a, const DefectPanel& dp) {
  const AlignFlow* f = a.align.get();
  return defect::explainAlign(dp.AlignOutcome().get(), f ? static_cast<int>(f->Rois.size()) : 0);
}

namespace {

core::WarpParams identityWarp() { return core::WarpParams{}; }

// The page's capture is drawn anew: no golden or test image is left over.
void freshCapture(DefectPanel& dp, const core::WarpParams& w, bool dropReport) {
  dp.warp = w;
  ++dp.renderRev;
  dp.golden.reset();
  dp.test.reset();
  if (dropReport) dp.lastReport.reset();
}

selftestStep channelStep(const std::string& name, int ch, const std::string& colour) {
  selftestStep s{name};
  s.enter = [ch](App& a) {
    if (auto* dp = defect::defectPanelOf(&a)) {
      dp->SetChannel(ch);
      dp->RequestCapture();
    }
  };
  s.check = [name, ch, colour](Selftest& st) -> checkResult {
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp) return {{}, name + ": no defect page"};
    const std::string ex = explanation(st.a, *dp);
    const auto out = dp->AlignOutcome();
    const auto fail = [&](std::string m) { return checkResult{{}, name + ": " + std::move(m)}; };
    if (dp->AlignState() != defect::alignDone)
      return fail(fmt::format("align state {} on channel {}, want done: {}", stateName(dp->AlignState()), colour, ex));
    if (!out || !out->Usable) return fail(fmt::format("no usable alignment outcome on channel {}: {}", colour, ex));
    if (out->Channel != ch) return fail(fmt::format("outcome channel {}, want {}: {}", out->Channel, colour, ex));
    if (out->TplFlat) return fail(fmt::format("the design template of channel {} is flat: {}", colour, ex));
    if (out->RawFlat) return fail(fmt::format("the capture of channel {} is flat: {}", colour, ex));
    if (!dp->Report()) return fail(fmt::format("no report on channel {}: {}", colour, ex));
    int located = 0;
    for (const auto& m : out->Report.Matches) located += m.Located ? 1 : 0;
    nlohmann::json metrics = {{"channel", colour}, {"located", located}, {"elapsedMs", out->ElapsedMs}};
    if (ch == 2) {  // back to red, only on success
      dp->SetChannel(0);
      dp->RequestCapture();
    }
    return {metrics, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> legacyStep(Selftest& st) {
  selftestStep s{"teach-legacy"};
  s.enter = [&st](App& a) {
    st.flow = std::move(a.align);
    st.golden = std::move(a.golden);
    if (auto* dp = defect::defectPanelOf(&a)) freshCapture(*dp, identityWarp(), false);
  };
  return {s};
}

std::vector<selftestStep> flowSteps(Selftest& st) {
  auto drawnBefore = std::make_shared<size_t>(0);
  std::vector<selftestStep> out;

  selftestStep attach{"flow-attach"};
  attach.enter = [&st](App& a) {
    setThemeLang(a, "dark", "zh");
    if (st.flow) a.align = std::move(st.flow);
    if (st.golden) a.golden = std::move(st.golden);
    if (a.align) a.align->ResetRois();
    DefectPanel* dp = defect::defectPanelOf(&a);
    if (dp) freshCapture(*dp, core::DefaultCaptureWarp(), true);
    gotoPage(a, "roi");
    if (dp) dp->requestRun();
  };
  attach.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    const AlignFlow* f = a.align.get();
    if (!f) return {{}, "flow-attach: no taught alignment on the app"};
    if (!f->Required()) return {{}, "flow-attach: the alignment is not required"};
    if (f->Armed) return {{}, "flow-attach: the flow is armed right after the reset"};
    if (f->Rois.size() < 2) return {{}, fmt::format("flow-attach: {} ROIs, want at least 2", f->Rois.size())};
    DefectPanel* dp = defect::defectPanelOf(&a);
    if (!dp || !dp->Raw()) return {{}, "flow-attach: no raw capture"};
    if (!dp->InspectBlocked()) return {{}, "flow-attach: detection is not blocked while the flow is disarmed"};
    if (dp->AlignState() != defect::alignOff)
      return {{}, fmt::format("flow-attach: align state {}, want off", stateName(dp->AlignState()))};
    if (dp->Report()) return {{}, "flow-attach: a report exists although detection is blocked"};
    if (!a.Viewer || !a.Viewer->HasImage()) return {{}, "flow-attach: the viewer shows no image"};
    const double rawDiff = nominalDiff(a, *dp, *dp->Raw());
    if (!(rawDiff > 0.5))
      return {{},
              fmt::format("flow-attach: raw capture differs from the nominal render by {:.3f}, want the default "
                          "misalignment",
                          rawDiff)};
    return {{{"rois", f->Rois.size()}, {"rawDiff", rawDiff}}, ""};
  };
  out.push_back(attach);

  selftestStep draw{"flow-draw"};
  draw.enter = [drawnBefore](App& a) {
    *drawnBefore = a.align ? a.align->Rois.size() : 0;
    gotoPage(a, "roi");
  };
  draw.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 4, c.x - 30, c.y - 30, 60, 50);
  };
  draw.check = [drawnBefore](Selftest& st) -> checkResult {
    AlignFlow* f = st.a.align.get();
    const size_t n = *drawnBefore;
    const size_t count = f ? f->Rois.size() : 0;
    if (count != n + 1) return {{}, fmt::format("flow-draw: {} ROIs, want {}", count, n + 1)};
    if (f->Armed) return {{}, "flow-draw: drawing a ROI armed the flow"};
    const core::AlignRoi box = f->Rois[n];
    f->SetRois(std::vector<core::AlignRoi>(f->Rois.begin(), f->Rois.begin() + static_cast<std::ptrdiff_t>(n)));
    if (auto* dp = defect::defectPanelOf(&st.a)) dp->RequestCapture();
    return {{{"newRoi", fmt::format("{:.0f},{:.0f} {:.0f}\u00d7{:.0f}", box.X, box.Y, box.W, box.H)}}, ""};
  };
  out.push_back(draw);

  selftestStep confirm{"flow-confirm"};
  confirm.enter = [&st](App& a) {
    if (auto* fp = flowPanel(st, "roi", true)) {
      fp->confirm();
      fp->chooseView(align::flowAligned);
    }
    if (auto* dp = defect::defectPanelOf(&a)) dp->requestRun();
  };
  confirm.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    const AlignFlow* f = a.align.get();
    if (!f || !f->Armed) return {{}, "flow-confirm: the flow is not armed after Confirm"};
    DefectPanel* dp = defect::defectPanelOf(&a);
    if (!dp) return {{}, "flow-confirm: no usable alignment outcome"};
    const auto outc = dp->AlignOutcome();
    if (dp->AlignState() != defect::alignDone) {
      std::string why;
      if (auto* fp = flowPanel(st, "roi", true)) why = fp->reason();
      if (outc && !outc->Err.empty()) why = outc->Err;
      return {{}, fmt::format("flow-confirm: align state {}, want done ({})", stateName(dp->AlignState()), why)};
    }
    if (!outc || !outc->Usable) return {{}, "flow-confirm: no usable alignment outcome"};
    const auto aligned = dp->AlignedImage();
    if (!aligned) return {{}, "flow-confirm: no aligned image"};
    if (aligned.get() != dp->test.get()) return {{}, "flow-confirm: the test image is not the aligned image"};
    if (!dp->Report()) return {{}, "flow-confirm: detection did not run on the aligned capture"};
    if (dp->InspectBlocked()) return {{}, "flow-confirm: detection still blocked after a good alignment"};
    const double rawDiff = dp->Raw() ? nominalDiff(a, *dp, *dp->Raw()) : 0;
    const double alignedDiff = nominalDiff(a, *dp, *aligned);
    if (!(rawDiff > alignedDiff))
      return {{}, fmt::format("flow-confirm: aligned diff {:.3f} is not below the raw diff {:.3f}", alignedDiff, rawDiff)};
    return {{{"rawDiff", rawDiff},
             {"alignedDiff", alignedDiff},
             {"elapsedMs", outc->ElapsedMs},
             {"defects", dp->Report()->Defects.size()}},
            ""};
  };
  out.push_back(confirm);

  out.push_back(channelStep("flow-channel-green", 1, "green"));
  out.push_back(channelStep("flow-channel-blue", 2, "blue"));

  selftestStep edit{"flow-edit"};
  edit.enter = [](App& a) {
    if (AlignFlow* f = a.align.get(); f && !f->Rois.empty())
      f->SetRois(std::vector<core::AlignRoi>(f->Rois.begin() + 1, f->Rois.end()));
    if (auto* dp = defect::defectPanelOf(&a)) dp->RequestCapture();
  };
  edit.check = [](Selftest& st) -> checkResult {
    AlignFlow* f = st.a.align.get();
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (f && f->Armed) return {{}, "flow-edit: editing the ROIs did not disarm the flow"};
    if (dp) {
      if (dp->AlignState() != defect::alignOff)
        return {{}, fmt::format("flow-edit: align state {}, want off", stateName(dp->AlignState()))};
      if (!dp->InspectBlocked()) return {{}, "flow-edit: detection is not blocked after the edit"};
      if (dp->Report()) return {{}, "flow-edit: a report exists after the edit"};
      if (dp->AlignedImage()) return {{}, "flow-edit: an aligned image is still offered"};
    }
    if (!f) return {};
    if (!f->Rois.empty()) f->SetRois({f->Rois.front()});
    if (f->Arm()) return {{}, "flow-edit: Arm accepted a single ROI"};
    if (f->Armed) return {{}, "flow-edit: a refused Arm armed the flow"};
    f->ResetRois();
    if (dp) dp->RequestCapture();
    return {};
  };
  out.push_back(edit);
  return out;
}

}  // namespace quev::app::selftest
