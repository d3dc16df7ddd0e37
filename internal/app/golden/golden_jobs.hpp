// The golden board's worker step: one operation on a snapshot of the board, and the derivation
// of the inspection data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/golden/golden_records.hpp"
#include "common/error.hpp"

namespace quev::app::golden {

// Reads nothing but its input and changes none of the masks, lists or pictures it refers to.
common::Result<goldenResult> goldenRun(const goldenInput& in);

// The Metal inspection mask, the automatic SR mask, both without the exclusion regions, the
// material and class maps and their pixel counts.
common::Result<NewDerived> goldenDerive(const MaskPtr& metal, const GeometryPtr& geo, int padding, int srInset,
                                        const quev::golden::UserMask& user);

// The earlier set's padded Metal, automatic SR and class map with a new region list.
common::Result<NewDerived> goldenDeriveUser(const goldenDerived& old, const quev::golden::UserMask& user);

// Per pixel of the Metal mask: 3 metal, else 1 design SR, else 2 registered open, else 0.
std::vector<uint8_t> goldenClasses(const quev::golden::Mask& metal, const GeometryPtr& geo);

}  // namespace quev::app::golden
