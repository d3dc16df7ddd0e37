// The shared phrases of the golden board, user-mask and focus steps.
#include "app/selftest/board_phrases.hpp"

#include "app/align/flow_panel.hpp"
#include "app/selftest/flow_state.hpp"
#include "app/selftest/pages.hpp"

namespace quev::app::selftest {

void darkZh(App& a) { setThemeLang(a, "dark", "zh"); }

void confirmBoxes(Selftest& st) {
  if (auto* fp = flowPanel(st, "roi", true)) fp->confirm();
}

void autoMask(App& a) {
  if (auto* b = golden::goldenBoardOf(&a)) b->Auto();
}

void runInspect(App& a) {
  if (auto* dp = defect::defectPanelOf(&a)) dp->RunInspect();
}

void disarmAndCapture(App& a) {
  if (AlignFlow* f = a.align.get()) {
    const std::vector<core::AlignRoi> rois = f->Rois;
    f->SetRois(rois);
  }
  if (auto* dp = defect::defectPanelOf(&a)) dp->RequestCapture();
}

golden::goldenBoard* boardIn(App& a) { return golden::goldenBoardOf(&a); }

int64_t count(const quev::golden::MaskPtr& m) { return m ? m->Count() : 0; }

bool sameMask(const quev::golden::Mask* a, const quev::golden::Mask* b) {
  if (!a || !b) return !a && !b;
  // Writers store 0 and 1: equal bytes (compared in bulk) settle the usual case.
  if (a == b || (a->W == b->W && a->H == b->H && a->Pix == b->Pix)) return true;
  return a->Equal(*b);
}

int64_t sceneW(const App& a) { return a.Scene ? a.Scene->W : 0; }
int64_t sceneH(const App& a) { return a.Scene ? a.Scene->H : 0; }

int64_t materialCount(const inspect::Report* rep, inspect::Material m) {
  int64_t n = 0;
  if (rep)
    for (const inspect::Defect& d : rep->Defects) n += d.Material == m ? 1 : 0;
  return n;
}

checkResult stepError(std::string_view step, std::string msg) { return {{}, std::string(step) + ": " + msg}; }

checkResult noBoard(std::string_view step) { return stepError(step, "no golden board"); }
checkResult noPicture(std::string_view step) { return stepError(step, "the board has no picture"); }
checkResult noDerived(std::string_view step) { return stepError(step, "no derived masks"); }
checkResult noDefectPage(std::string_view step) { return stepError(step, "no defect page"); }

}  // namespace quev::app::selftest
