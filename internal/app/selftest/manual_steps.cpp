// The manual-mode steps: a test image without a report, inspection on request, a hand-loaded
// image with a bright square that the inspection must find, and the way back to rendering.
#include <fmt/format.h>

#include <memory>

#include "app/selftest/families.hpp"
#include "app/selftest/manual_image.hpp"
#include "app/selftest/page_prelude.hpp"
#include "app/selftest/simulate.hpp"

namespace quev::app::selftest {

namespace {

using defect::DefectPanel;

// What "manual-load" wrote, for its check and the next one.
struct manualState {
  std::shared_ptr<core::GrayImage> written;
  int64_t x = 0, y = 0;
};

checkResult fail(std::string msg) { return {{}, std::move(msg)}; }

bool equalsRedRender(const App& a, const DefectPanel& p) { return equalImages(p.test, simulate(a, p, 0)); }

void inspectNow(App&, DefectPanel& p) { p.requestInspect(); }

}  // namespace

std::vector<selftestStep> manualSteps(Selftest& st) {
  auto ms = std::make_shared<manualState>();
  const std::filesystem::path out = st.out;
  std::vector<selftestStep> steps;

  steps.push_back(defectPageStep(
      "manual-on",
      [](App& a, DefectPanel& p) {
        // Showing the page and dropping the loaded image start runs; in manual mode they learn
        // nothing that the reset below would have to undo.
        p.manual = true;
        showDefectPage(a);
        p.liveFollow = false;
        p.clearUserImage();
        p.snapSrc.on = false;
        p.strokes.clear();
        quietRed(p);
        p.resetInspect();
        ++p.renderRev;
        p.requestRun();
      },
      [](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.test) return fail("manual-on: no test image");
        if (p.lastReport) return fail("manual-on: report present in manual mode");
        if (p.learned[defect::channelIndex(p.channel)])
          return fail(fmt::format("manual-on: learned[{}] = true, want false", p.channel));
        return {{{"manual", true}}, ""};
      }));

  steps.push_back(defectPageStep("manual-inspect", inspectNow, [](Selftest& s, DefectPanel& p) -> checkResult {
    if (!p.lastReport) return fail("manual-inspect: no report");
    if (!p.learned[defect::channelIndex(p.channel)]) return fail("manual-inspect: not learned");
    if (!p.manual) return fail("manual-inspect: manual mode turned off");
    if (!equalsRedRender(s.a, p)) return fail("manual-inspect: test image differs from the simulation");
    return {{{"defects", p.lastReport->Defects.size()}}, ""};
  }));

  steps.push_back(defectPageStep(
      "manual-load",
      [ms, out](App& a, DefectPanel& p) {
        ms->written = std::make_shared<core::GrayImage>(simulate(a, p, 0).Clone());
        const defect::srPoint at = p.findSrPoint();
        ms->x = at.x;
        ms->y = at.y;
        paintSquare(*ms->written, at.x, at.y);
        // A folder or file that cannot be written loads nothing: the check says so.
        if (auto file = writeManualImage(out, *ms->written)) p.requestLoadImage(file->string());
      },
      [ms](Selftest&, DefectPanel& p) -> checkResult {
        if (!p.user.img) return fail("manual-load: no loaded image");
        if (!ms->written || !equalImages(p.user.img.get(), ms->written.get()))
          return fail("manual-load: loaded pixels differ from the written file");
        if (p.test != p.user.img) return fail("manual-load: test image is not the loaded image");
        if (p.lastReport) return fail("manual-load: report present in manual mode");
        if (p.liveFollow) return fail("manual-load: live follow still on");
        if (p.snapSrc.on) return fail("manual-load: snap source still on");
        return {{{"loaded", true}}, ""};
      }));

  steps.push_back(defectPageStep("manual-load-inspect", inspectNow, [ms](Selftest&, DefectPanel& p) -> checkResult {
    if (!p.lastReport) return fail("manual-load-inspect: no report");
    const int64_t hits = boxHits(*p.lastReport, ms->x, ms->y);
    if (hits == 0) return fail(fmt::format("manual-load-inspect: no defect contains ({},{})", ms->x, ms->y));
    return {{{"defects", p.lastReport->Defects.size()}, {"hits", hits}}, ""};
  }));

  steps.push_back(defectPageStep(
      "manual-restore",
      [](App&, DefectPanel& p) {
        p.clearUserImage();
        p.manual = false;
        ++p.renderRev;
        p.golden.reset();
        p.test.reset();
        p.requestRun();
      },
      [](Selftest& s, DefectPanel& p) -> checkResult {
        if (p.user.img) return fail("manual-restore: loaded image still present");
        if (!p.lastReport) return fail("manual-restore: no report");
        if (!equalsRedRender(s.a, p)) return fail("manual-restore: test image differs from the simulation");
        return {{{"restored", true}}, ""};
      }));
  return steps;
}

}  // namespace quev::app::selftest
