// The defect page's alignment state, the inspection gate and the accessors other pages use.
#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"

namespace quev::app::defect {

const char* key(alignState s) {
  switch (s) {
    case alignWorking: return "working";
    case alignDone: return "done";
    case alignFailed: return "failed";
    default: return "off";
  }
}

namespace {

// A board whose derived data the run paints the template from: ready and with something in
// it. An empty board records GoldenRev 0, so comparing its AlignRev would never settle.
bool paintsTemplate(const gb::goldenQueries* board) { return board && board->Ready() && !board->Empty(); }

}  // namespace

alignState DefectPanel::AlignState() const {
  const AlignFlow* flow = alignFlow(&a);
  if (!flow || !flow->Armed) return alignOff;
  const auto& out = alignData.alignOut;
  if (!out || out->Rev != flow->Rev) return alignWorking;
  if (const auto* board = gb::boardOf(&a); paintsTemplate(board) && out->GoldenRev != board->AlignRev())
    return alignWorking;
  return out->Usable ? alignDone : alignFailed;
}

bool DefectPanel::InspectBlocked() const {
  if (const auto* board = gb::boardOf(&a); a.golden && (!board || !board->Ready() || board->Empty())) return true;
  const AlignFlow* flow = alignFlow(&a);
  if (!flow || !flow->Required()) return false;
  return AlignState() != alignDone;
}

void DefectPanel::RunInspect() {
  if (mode != defectModeInspect || !a.Scene) return;
  inspectNow = true;
  requestRun();
}

void DefectPanel::RequestCapture() { requestRun(); }

std::shared_ptr<const core::GrayImage> DefectPanel::AlignedImage() const {
  return AlignState() == alignDone ? alignData.aligned : nullptr;
}

void DefectPanel::SetChannel(int ch) {
  if (ch == channel) return;
  channel = ch;
  ++renderRev;
  requestRun();
}

gb::sharedRegions DefectPanel::testRegions(const std::shared_ptr<const model::Scene>& scene) const {
  gb::sharedRegions r = gb::inspectRegionsFor(&a, scene);
  const auto& out = alignData.alignOut;
  // The skip mask belongs to the aligned image only, so it counts only when that image is the
  // one the last inspection ran on.
  if (out && out->Usable && out->NoData && test && alignData.aligned == test) r.Skip = out->NoData;
  return r;
}

}  // namespace quev::app::defect
