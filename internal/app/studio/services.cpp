// The defect pages' calls, each handed to the part of the studio library that does it.
#include "app/studio/services.hpp"

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_jobs.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/scenario.hpp"
#include "app/studio/studio_publish.hpp"
#include "app/studio/studio_save.hpp"
#include "app/studio/teach_follow.hpp"

namespace quev::app::studio {

void studioLink::Tick(defect::DefectPanel& p) {
  tickScenario(p, now());
  if (!p.a.live) return;
  if (p.mode == defect::defectModeSynth) tickStudio(p, now());
  else tickTeach(p);
}

void studioLink::Close(defect::DefectPanel& p) { closeSnap(p); }

void studioLink::scenarioModelLoaded(defect::DefectPanel& p) { studio::scenarioModelLoaded(p); }

void studioLink::resetSnap(defect::DefectPanel& p) { studio::resetSnap(p); }

void studioLink::drawLiveSection(defect::DefectPanel& p) { studio::drawLiveSection(p); }

void studioLink::drawOutputPanel(defect::DefectPanel& p) { studio::drawOutputPanel(p); }

bool studioLink::drawSnapSection(defect::DefectPanel& p) { return studio::drawSnapSection(p); }

void studioLink::requestSnap(defect::DefectPanel& p) { studio::requestSnap(p); }

void studioLink::requestSnapLoad(defect::DefectPanel& p, const std::string& path) { studio::requestSnapLoad(p, path); }

bool studioLink::snapStale(defect::DefectPanel& p) { return studio::snapStale(p); }

void studioLink::setSnapOff(defect::DefectPanel& p) { studio::setSnapOff(p); }

void studioLink::requestSaveCapture(defect::DefectPanel& p) { studio::requestSaveCapture(p); }

common::Result<defect::snapFetchResult> studioLink::liveFetch(link::Client* client, uint64_t liveRev,
                                                              const defect::frameTable& cache, int channel,
                                                              bool wantGood, bool wantGolden, int64_t width,
                                                              int64_t height) {
  return studio::liveFetch(client, liveRev, cache, channel, wantGood, wantGolden, width, height);
}

common::Result<defect::snapFetchResult> studioLink::snapFetch(const std::string& cameraExe,
                                                              const std::shared_ptr<const model::Scene>& model,
                                                              const std::string& srcDir, const snap::Meta* meta,
                                                              const defect::frameTable& cache,
                                                              const std::string& workDir, int channel, bool wantGood,
                                                              int64_t width, int64_t height) {
  return studio::snapFetch(cameraExe, model, srcDir, meta, cache, workDir, channel, wantGood, width, height);
}

void studioLink::liveFetchFailed(defect::DefectPanel& p, const std::string& liveSess, uint64_t liveRev,
                                 const common::Error& err) {
  studio::liveFetchFailed(p, liveSess, liveRev, err);
}

std::shared_ptr<defect::studioServices> NewServices() { return std::make_shared<studioLink>(); }

}  // namespace quev::app::studio
