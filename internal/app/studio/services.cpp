// The defect pages' calls, each handed to the part of the studio library that does it.
#include "app/studio/services.hpp"

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/teach_follow.hpp"

namespace quev::app::studio {

namespace {

// The scenario autosave and the studio's publishing come with the studio's own sections.
void tickScenario(defect::DefectPanel&) {}
void tickStudio(defect::DefectPanel&) {}

}  // namespace

void studioLink::Tick(defect::DefectPanel& p) {
  tickScenario(p);
  if (!p.a.live) return;
  if (p.mode == defect::defectModeSynth) tickStudio(p);
  else tickTeach(p);
}

void studioLink::Close(defect::DefectPanel& p) { dropSnapDirs(p, ""); }

void studioLink::resetSnap(defect::DefectPanel& p) { studio::resetSnap(p); }

void studioLink::drawLiveSection(defect::DefectPanel& p) { studio::drawLiveSection(p); }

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
