// The page's calls into the live link while it is not connected.
#include "app/defect/studio_seam.hpp"

#include <algorithm>

namespace quev::app::defect {

common::Result<snapFetchResult> studioServices::liveFetch(liveClient* client, uint64_t, const frameTable&, int, bool,
                                                          bool, int64_t, int64_t) {
  return common::Fail(common::Error(kErrNotConnected));
}

common::Result<snapFetchResult> studioServices::snapFetch(const std::string&, const std::shared_ptr<const model::Scene>&,
                                                          const std::string&, const snap::Meta*, const frameTable&,
                                                          const std::string&, int, bool, int64_t, int64_t) {
  return common::Fail(common::Error(kErrNoFolders));
}

void ownDir(snapSource& src, const std::string& dir) {
  if (std::find(src.owned.begin(), src.owned.end(), dir) == src.owned.end()) src.owned.push_back(dir);
  src.workDir = dir;
}

}  // namespace quev::app::defect
