// The binary mask of a golden board and its pixel-wise operations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/buffer.hpp"

namespace quev::golden {

// One byte per pixel, row-major (index y * W + x). Writers store 0 and 1; readers take any
// non-zero byte as set. A mask is valid when W > 0, H > 0 and Pix holds exactly W * H bytes.
struct Mask {
  int64_t W = 0;
  int64_t H = 0;
  common::Bytes Pix;

  bool Valid() const;
  int64_t Count() const;
  // False outside the mask and for an invalid mask.
  bool At(int64_t x, int64_t y) const;
  Mask Clone() const { return *this; }
  // Same size and the same pixels set (any non-zero byte counts as set).
  bool Equal(const Mask& o) const;
};

// A missing mask is std::nullopt: both missing are equal, exactly one missing is not.
bool Equal(const std::optional<Mask>& a, const std::optional<Mask>& b);

// A clear w x h mask; negative sizes count as 0.
Mask NewMask(int64_t w, int64_t h);

// Sets the pixels with low <= grey <= high, or the others with outRange. A grey array shorter
// than w * h gives the clear mask.
Mask Threshold(std::span<const uint8_t> gray, int64_t w, int64_t h, uint8_t low, uint8_t high, bool outRange);

// Pixels set in both. A missing or invalid a gives nullopt; a missing, invalid or differently
// sized b a clear mask of a's size.
std::optional<Mask> And(const Mask* a, const Mask* b);
inline std::optional<Mask> And(const Mask& a, const Mask& b) { return And(&a, &b); }

// Pixels set in a and clear in b. A missing, invalid or differently sized b gives a copy of a;
// a missing a gives nullopt, an invalid a a copy of it.
std::optional<Mask> AndNot(const Mask* a, const Mask* b);
inline Mask AndNot(const Mask& a, const Mask& b) { return *AndNot(&a, &b); }

// The mask behind an optional one, or nullptr.
inline const Mask* Ptr(const std::optional<Mask>& m) { return m ? &*m : nullptr; }

}  // namespace quev::golden
