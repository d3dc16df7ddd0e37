// The page's calls into the live link while it is not connected.
#include "app/defect/studio_seam.hpp"

namespace quev::app::defect {

common::Result<snapFetchResult> studioServices::liveFetch(liveClient* client, uint64_t, const frameTable&, int, bool,
                                                          bool, int64_t, int64_t) {
  return common::Fail(common::Error(kErrNotConnected));
}

}  // namespace quev::app::defect
