// The default capture folder of a model.
#pragma once

#include <string>

#include "model/info.hpp"

namespace quev::app {

inline constexpr const char* kCapturesEnv = "QUEV_CAPTURES";

// The model's identifier with "/" as "-" ("capture" without a model or identifier), under
// $QUEV_CAPTURES when set, else under "captures" beside the program (relative when the
// program's own path is unknown).
std::string defaultCaptureDir(const model::Scene* scene);

}  // namespace quev::app
