// The light of the alignment template and the flat-image test of a run's alignment.
#pragma once

#include <cstdint>
#include <span>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {

// A capture description's own light when its recipe has one, else a copy of light. A
// description whose light names a colour the renderer has no row for fails: it would render a
// black template and look like a light that is off.
common::Result<core::LightSetting> alignTemplateLight(const snap::Meta* meta, const core::LightSetting& light);

// The smallest grey value whose cumulative count reaches p percent of count samples; 255 when
// none does.
int histPercentile(std::span<const int64_t, 256> hist, int64_t count, int p);

// Almost no contrast: the 95th and 5th percentiles of a sample of at most about 2^20 pixels lie
// less than 3 apart. No image, no size or too few pixels count as flat.
bool imageFlat(const core::GrayImage* image);

}  // namespace quev::app::defect
