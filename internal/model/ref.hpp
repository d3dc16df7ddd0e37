// Converting between a model entry and the model reference a capture description stores.
#pragma once

#include "model/info.hpp"
#include "snap/meta.hpp"

namespace quev::model {

// The first nine fields; the pattern and alignment-box file paths are not part of a reference.
snap::ModelRef Ref(const ModelInfo& info);
ModelInfo InfoFromRef(const snap::ModelRef& ref);

}  // namespace quev::model
