// A model of a machine host folder, a loaded model, and the reference data's fixed names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/material.hpp"
#include "core/product.hpp"
#include "core/roi.hpp"

namespace quev::model {

// Host folders in listing order; FM1 and FM2 hold top-side models, BM bottom-side ones.
inline constexpr std::array<std::string_view, 3> kHosts = {"FM1", "FM2", "BM"};

inline constexpr std::string_view kRepository = "PxRepository";
inline constexpr std::string_view kInventorySpec = "PxInventory/INSPECT_SPEC";
inline constexpr std::string_view kMedianFile = "Median_0_1_0.tif";
inline constexpr std::string_view kAlignSpecFile = "AlignSpec.xml";
inline constexpr std::string_view kReferenceEnv = "QUEV_REFERENCE_DIR";

struct ModelInfo {
  std::string ID;  // host, a slash, model folder name
  std::string Host;
  std::string Model;
  std::string Side;  // "TOP" or "BOTTOM"
  std::string Version;
  std::string Metal;
  std::string SR;
  std::string Open;
  std::string Median;
  std::string Pattern;    // empty when there is none
  std::string AlignSpec;  // empty when there is none
  bool operator==(const ModelInfo&) const = default;
};

// A loaded model; built once and never changed, so its identity marks the current model.
struct Scene {
  ModelInfo Info;
  int64_t W = 0;
  int64_t H = 0;
  core::GrayImage Median;
  std::vector<uint8_t> Material;
  core::LightScene Light;  // with Product applied
  core::MaterialStatSet Stats{};
  std::vector<core::AlignRoi> MachineRois;
  std::string AlignProblem;  // "<file>: <cause>" when the alignment-box file could not be read
  double LoadMs = 0;
  core::ProductOptions Product;
};

}  // namespace quev::model
