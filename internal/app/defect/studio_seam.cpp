// The page's calls into the live link while it is not connected, and leaving a live scene.
#include "app/defect/studio_seam.hpp"

#include <algorithm>

#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"

namespace quev::app::defect {

common::Result<snapFetchResult> studioServices::liveFetch(link::Client* client, uint64_t, const frameTable&, int, bool,
                                                          bool, int64_t, int64_t) {
  return common::Fail(common::Error(kErrNotConnected));
}

common::Result<snapFetchResult> studioServices::snapFetch(const std::string&, const std::shared_ptr<const model::Scene>&,
                                                          const std::string&, const snap::Meta*, const frameTable&,
                                                          const std::string&, int, bool, int64_t, int64_t) {
  return common::Fail(common::Error(kErrNoFolders));
}

std::string studioServices::findCameraExe() { return defect::findCameraExe(); }

void ownDir(snapSource& src, const std::string& dir) {
  if (std::find(src.owned.begin(), src.owned.end(), dir) == src.owned.end()) src.owned.push_back(dir);
  src.workDir = dir;
}

void leaveLive(DefectPanel& p) {
  snapSource& s = p.snapSrc;
  if (!s.live) return;
  s.on = s.live = false;
  s.liveSess.clear();
  s.liveRev = 0;
  s.meta.reset();
  s.frames.clear();
  p.golden.reset();
  p.test.reset();
  ++p.renderRev;
}

}  // namespace quev::app::defect
