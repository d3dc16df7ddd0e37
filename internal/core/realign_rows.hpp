// Realignment with a step run on each row as soon as it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/realign.hpp"

namespace quev::core::detail {

// RealignInput with a step that the worker which made a row runs on it (pixels and validity)
// right after.
Realigned RealignInput(const GrayImage& input, const std::vector<Rect>& excluded, const Similarity& fit,
                       const std::function<void(int64_t row, uint8_t* pix, uint8_t* valid)>& rowDone);

}  // namespace quev::core::detail
