// Scoring a template over a grid of positions: the engine's own step under the matching.
#pragma once

#include <cstdint>

#include "core/gray.hpp"
#include "core/ncc.hpp"

namespace quev::core {

// Scores the template at every top-left (x0 + j, y0 + i), i < rows, j < cols, by the rule of
// nccAt, into out[i * cols + j]. Sums are exact integers, so a window's score does not depend on
// how the grid is laid out.
void ScoreGrid(const GrayImage& img, const NccTemplate& tpl, int64_t x0, int64_t y0, int64_t cols,
               int64_t rows, double minOverlap, double* out);
// The same, each score rounded to a 32-bit real.
void ScoreGrid(const GrayImage& img, const NccTemplate& tpl, int64_t x0, int64_t y0, int64_t cols,
               int64_t rows, double minOverlap, float* out);

}  // namespace quev::core
