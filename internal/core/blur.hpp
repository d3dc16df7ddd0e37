// Separable Gaussian blur.
#pragma once

#include <vector>

#include "core/gray.hpp"

namespace quev::core {

// Normalised kernel of 2r+1 entries, r = ceil(3 sigma); empty when r would exceed 2^30 or
// sigma is not a number.
std::vector<double> gaussianKernel(double sigma);

// Copy for sigma <= 0, NaN, or a sigma too large for a kernel (infinity included); otherwise
// a horizontal then a vertical pass over real sums, with the edge pixel repeated; rows are
// split over the workers.
GrayImage GaussianBlur(const GrayImage& img, double sigma);

}  // namespace quev::core
