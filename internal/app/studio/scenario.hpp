// The studio's scenario file: the synthesis page as one scenario, saved, loaded, restored on a
// model load and autosaved while the page is edited. UI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "common/error.hpp"
#include "model/info.hpp"
#include "snap/scenario.hpp"

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

inline constexpr std::chrono::milliseconds kAutosaveEvery{500};

// "scenario.xml" in the scene's default capture folder.
std::string defaultScenarioPath(const model::Scene& scene);
void ensureScenarioDefaults(defect::DefectPanel& p);
// The page as a scenario; needs a model. Sets the creation time on first use.
snap::Scenario scenarioSnapshot(defect::DefectPanel& p);
// A scenario file (plain or gzip XML, or a description) or folder (its "scenario.xml", else its
// capture description).
common::Result<snap::Scenario> readScenarioPath(const std::filesystem::path& path);

struct applyResult {
  bool applied = false;
  std::string modelID;  // the scenario's model when it was refused for another model or size
};
applyResult applyScenario(defect::DefectPanel& p, const snap::Scenario& s);

common::Status saveScenario(defect::DefectPanel& p, const std::string& path);

struct scenarioMsg {
  std::string key, text;
  bool err = false;
};
scenarioMsg loadScenario(defect::DefectPanel& p, const std::string& path);

// The end of the page's model-loaded step: the remembered scenario restored, autosave armed.
void scenarioModelLoaded(defect::DefectPanel& p);
// Every frame: an autosave check at most every kAutosaveEvery.
void tickScenario(defect::DefectPanel& p, std::chrono::steady_clock::time_point now);
void autosaveScenario(defect::DefectPanel& p);
// At exit: the last edit written.
void scenarioClose(defect::DefectPanel& p);
void drawScenarioSection(defect::DefectPanel& p);

}  // namespace quev::app::studio
