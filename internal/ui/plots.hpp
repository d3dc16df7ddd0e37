// Report plots: the grey-level histogram and the heat map of a correlation surface.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/roi.hpp"
#include "imgui.h"

namespace quev::ui {

// Bars of logarithmic height over the remaining content width; the marked bin in plotMark.
// Negative counts draw as 0.
void Histogram(std::string_view id, std::span<const int64_t, 256> bins, int marked, float height);

// The colour of a correlation score: -1 black, 0 blue, 1 yellow; not-a-number black.
ImU32 heatColor(double value);

// A side x side square of the surface's cells (row-major; only the cells the values hold),
// with a green ring on the first largest score. Without a surface an empty square.
void Heatmap(std::string_view id, const core::NccSurface* surface, float side);

}  // namespace quev::ui
