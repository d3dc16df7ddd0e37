// Teach following: the studio's scene becomes the defect page's test source, and the frames
// the page's run lacks come over the link.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/defect/studio_seam.hpp"
#include "common/error.hpp"
#include "link/client.hpp"

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

inline constexpr std::chrono::seconds kLiveFetchLimit{90};
inline constexpr std::chrono::seconds kLiveRetryWait{2};
// Message keys of the live section begin with this.
inline constexpr std::string_view kLiveKeyPrefix = "defect.live.";

// Every frame in the inspection mode while the app has a link with a client.
void tickTeach(defect::DefectPanel& p);
void adoptLive(defect::DefectPanel& p, const link::Scene& sc);
void setLiveFollow(defect::DefectPanel& p, bool on);
void liveFetchFailed(defect::DefectPanel& p, const std::string& sess, uint64_t rev, const common::Error& err);

// The held frames of the channel, the missing ones fetched at once, one task each.
common::Result<defect::snapFetchResult> liveFetch(link::Client* client, uint64_t rev, const defect::frameTable& cache,
                                                  int channel, bool wantGood, bool wantGolden, int64_t width,
                                                  int64_t height);
common::Result<std::shared_ptr<const core::GrayImage>> fetchLiveImage(link::Client& client, uint64_t rev, int channel,
                                                                      const std::string& kind, int64_t width,
                                                                      int64_t height);

// The live section of the teach page's left column.
void drawLiveSection(defect::DefectPanel& p);

}  // namespace quev::app::studio
