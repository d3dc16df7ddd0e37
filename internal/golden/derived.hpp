// The golden board's derived masks: inspected metal, automatic solder resist, material map and
// the automatic grey threshold between two classes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/material.hpp"
#include "golden/mask.hpp"

namespace quev::golden {

using core::kMaterialBase;
using core::kMaterialMetal;
using core::kMaterialSR;

// Padding and solder-resist inset are clamped to 0..kMaxPad.
inline constexpr int kMaxPad = 64;
int ClampPad(int v);

// Metal shrunk by the padding; nullopt for a missing mask.
std::optional<Mask> InspectMetal(const Mask* metal, int padding);

// Solder resist eroded by the inset and, when metal is valid, without the metal grown by it.
std::optional<Mask> AutoSR(const Mask* sr, const Mask* metal, int inset);

// Codes W * H: metal 3, else sr 1, else base 0. A missing or invalid mask marks nothing and the
// size comes from the other (metal first). nullopt when neither is valid or their sizes differ.
std::optional<std::vector<uint8_t>> Material(const Mask* metal, const Mask* sr);

// The pixels whose code equals code; a material array not of w * h codes gives a clear mask.
Mask MaskFromMaterial(std::span<const uint8_t> material, int64_t w, int64_t h, uint8_t code);

// A grey threshold between two classes and whether one could be found.
struct AutoThreshold {
  int Value = 128;
  bool Found = false;
  bool operator==(const AutoThreshold&) const = default;
};

// The midpoint of the two class means (measured away from the class edges), when they differ
// by at least 4 grey levels.
AutoThreshold AutoRange(std::span<const uint8_t> gray, int64_t w, int64_t h, const Mask* a, const Mask* b);

}  // namespace quev::golden
