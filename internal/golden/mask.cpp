// Mask queries, thresholding and the pixel-wise set operations.
#include "golden/mask.hpp"

#include <algorithm>

namespace quev::golden {

bool Mask::Valid() const { return W > 0 && H > 0 && static_cast<uint64_t>(Pix.size()) == static_cast<uint64_t>(W) * static_cast<uint64_t>(H); }

int64_t Mask::Count() const {
  int64_t n = 0;
  for (uint8_t v : Pix) n += v != 0;
  return n;
}

bool Mask::At(int64_t x, int64_t y) const {
  if (!Valid() || x < 0 || y < 0 || x >= W || y >= H) return false;
  return Pix[static_cast<size_t>(y * W + x)] != 0;
}

bool Mask::Equal(const Mask& o) const {
  if (W != o.W || H != o.H || Pix.size() != o.Pix.size()) return false;
  for (size_t i = 0; i < Pix.size(); ++i)
    if ((Pix[i] != 0) != (o.Pix[i] != 0)) return false;
  return true;
}

bool Equal(const std::optional<Mask>& a, const std::optional<Mask>& b) {
  if (!a || !b) return !a && !b;
  return a->Equal(*b);
}

Mask NewMask(int64_t w, int64_t h) {
  Mask m;
  m.W = std::max<int64_t>(w, 0);
  m.H = std::max<int64_t>(h, 0);
  m.Pix.assign(static_cast<size_t>(m.W * m.H), 0);
  return m;
}

Mask Threshold(std::span<const uint8_t> gray, int64_t w, int64_t h, uint8_t low, uint8_t high, bool outRange) {
  Mask m = NewMask(w, h);
  if (gray.size() < m.Pix.size()) return m;
  const uint8_t in = outRange ? 0 : 1;
  uint8_t* out = m.Pix.data();
  const uint8_t* g = gray.data();
  const size_t n = m.Pix.size();
  for (size_t i = 0; i < n; ++i) {
    const bool r = g[i] >= low && g[i] <= high;
    out[i] = static_cast<uint8_t>(r ? in : 1 - in);
  }
  return m;
}

namespace {
bool SameSize(const Mask& a, const Mask& b) { return b.Valid() && a.W == b.W && a.H == b.H; }
}  // namespace

std::optional<Mask> And(const Mask* a, const Mask* b) {
  if (a == nullptr || !a->Valid()) return std::nullopt;
  Mask m = NewMask(a->W, a->H);
  if (b == nullptr || !SameSize(*a, *b)) return m;
  const size_t n = m.Pix.size();
  const uint8_t *pa = a->Pix.data(), *pb = b->Pix.data();
  uint8_t* out = m.Pix.data();
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((pa[i] != 0) & (pb[i] != 0));
  return m;
}

std::optional<Mask> AndNot(const Mask* a, const Mask* b) {
  if (a == nullptr) return std::nullopt;
  if (!a->Valid() || b == nullptr || !SameSize(*a, *b)) return a->Clone();
  Mask m = NewMask(a->W, a->H);
  const size_t n = m.Pix.size();
  const uint8_t *pa = a->Pix.data(), *pb = b->Pix.data();
  uint8_t* out = m.Pix.data();
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((pa[i] != 0) & (pb[i] == 0));
  return m;
}

}  // namespace quev::golden
