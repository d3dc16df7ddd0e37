// The live link and capture studio behind both defect pages.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/defect/studio_seam.hpp"

namespace quev::app::studio {

class studioLink : public defect::studioServices {
 public:
  using clockFn = std::function<std::chrono::steady_clock::time_point()>;

  void Tick(defect::DefectPanel& p) override;
  void Close(defect::DefectPanel& p) override;
  void resetSnap(defect::DefectPanel& p) override;
  void scenarioModelLoaded(defect::DefectPanel& p) override;
  void drawLiveSection(defect::DefectPanel& p) override;
  void drawOutputPanel(defect::DefectPanel& p) override;
  bool drawSnapSection(defect::DefectPanel& p) override;
  void requestSnap(defect::DefectPanel& p) override;
  void requestSnapLoad(defect::DefectPanel& p, const std::string& path) override;
  bool snapStale(defect::DefectPanel& p) override;
  void setSnapOff(defect::DefectPanel& p) override;
  void requestSaveCapture(defect::DefectPanel& p) override;
  common::Result<defect::snapFetchResult> liveFetch(link::Client* client, uint64_t liveRev,
                                                    const defect::frameTable& cache, int channel, bool wantGood,
                                                    bool wantGolden, int64_t width, int64_t height) override;
  common::Result<defect::snapFetchResult> snapFetch(const std::string& cameraExe,
                                                    const std::shared_ptr<const model::Scene>& model,
                                                    const std::string& srcDir, const snap::Meta* meta,
                                                    const defect::frameTable& cache, const std::string& workDir,
                                                    int channel, bool wantGood, int64_t width, int64_t height) override;
  void liveFetchFailed(defect::DefectPanel& p, const std::string& liveSess, uint64_t liveRev,
                       const common::Error& err) override;

  // The ticks' clock; tests set their own.
  clockFn now = [] { return std::chrono::steady_clock::now(); };
};

std::shared_ptr<defect::studioServices> NewServices();

}  // namespace quev::app::studio
