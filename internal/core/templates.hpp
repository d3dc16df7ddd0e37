// Templates painted from a model's material map, their registration to the median picture, and
// carrying the material map through a working-size fit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/similarity.hpp"

namespace quev::core {

// Every material painted with its mean grey value in the median; material values of 4 and more
// paint 0.
common::Result<GrayImage> DesignImage(const std::vector<uint8_t>& material, const GrayImage& median);

// The design image reduced by the factor and blurred with sigma 4 / factor (no blur below 0.3).
common::Result<GrayImage> PaintedTemplate(const std::vector<uint8_t>& material, const GrayImage& median,
                                          int64_t factor);

struct DesignInfo {
  bool Registered = false;
  Similarity Fit;        // picture frame to design frame; identity when not registered
  int64_t Inliers = 0;   // inlier windows of the fit
  int64_t Windows = 0;   // windows located
  int64_t Tried = 0;     // windows searched: 30, or 0 when the picture is too small
};

struct DesignTemplateResult {
  GrayImage Image;
  DesignInfo Info;
};

// The working-size painted template, moved into the median's frame by aligning a 5 x 6 grid of
// windows when at least 4 of them agree.
common::Result<DesignTemplateResult> DesignTemplate(const std::vector<uint8_t>& material, const GrayImage& median,
                                                    int64_t factor);

// The material map moved by a fit measured on images reduced by the factor (nearest neighbour,
// border repeated); nothing when the map does not hold width x height entries.
std::optional<std::vector<uint8_t>> WarpMaterialToReference(const std::vector<uint8_t>& material, int64_t width,
                                                            int64_t height, int64_t factor, const Similarity& fit);

inline constexpr int kDesignGridRows = 5;
inline constexpr int kDesignGridCols = 6;
inline constexpr int64_t kDesignMinWindow = 16;
inline constexpr int64_t kDesignMinInliers = 4;

}  // namespace quev::core
