// Derived masks of the golden board and the automatic threshold.
#include "golden/derived.hpp"

#include <algorithm>
#include <cmath>

#include "golden/morph.hpp"

namespace quev::golden {

int ClampPad(int v) { return std::clamp(v, 0, kMaxPad); }

std::optional<Mask> InspectMetal(const Mask* metal, int padding) {
  if (metal == nullptr) return std::nullopt;
  return Erode(*metal, ClampPad(padding));
}

std::optional<Mask> AutoSR(const Mask* sr, const Mask* metal, int inset) {
  if (sr == nullptr) return std::nullopt;
  const int r = ClampPad(inset);
  Mask out = Erode(*sr, r);
  if (metal == nullptr || !metal->Valid()) return out;
  Mask grown = Dilate(*metal, r);
  return AndNot(out, grown);
}

std::optional<std::vector<uint8_t>> Material(const Mask* metal, const Mask* sr) {
  const bool mv = metal != nullptr && metal->Valid();
  const bool sv = sr != nullptr && sr->Valid();
  if (!mv && !sv) return std::nullopt;
  if (mv && sv && (metal->W != sr->W || metal->H != sr->H)) return std::nullopt;
  const size_t n = mv ? metal->Pix.size() : sr->Pix.size();
  std::vector<uint8_t> out(n, kMaterialBase);
  if (sv) {
    const uint8_t* s = sr->Pix.data();
    for (size_t i = 0; i < n; ++i) out[i] = s[i] != 0 ? kMaterialSR : kMaterialBase;
  }
  if (mv) {
    const uint8_t* m = metal->Pix.data();
    for (size_t i = 0; i < n; ++i) out[i] = m[i] != 0 ? kMaterialMetal : out[i];
  }
  return out;
}

Mask MaskFromMaterial(std::span<const uint8_t> material, int64_t w, int64_t h, uint8_t code) {
  Mask m = NewMask(w, h);
  if (material.size() != m.Pix.size()) return m;
  for (size_t i = 0; i < m.Pix.size(); ++i) m.Pix[i] = material[i] == code;
  return m;
}

namespace {

// Radius by which a class is shrunk before its mean is taken, away from mixed edge pixels.
constexpr int kClassErode = 3;
// Class means closer than this give no threshold.
constexpr double kMinMeanGap = 4;

std::optional<double> MeanOf(std::span<const uint8_t> gray, const Mask& m) {
  int64_t sum = 0, n = 0;
  for (size_t i = 0; i < m.Pix.size(); ++i) {
    if (m.Pix[i] != 0) {
      sum += gray[i];
      ++n;
    }
  }
  if (n == 0) return std::nullopt;
  return static_cast<double>(sum) / static_cast<double>(n);
}

std::optional<double> ClassMean(std::span<const uint8_t> gray, int64_t w, int64_t h, const Mask* m) {
  if (m == nullptr || !m->Valid() || m->W != w || m->H != h) return std::nullopt;
  if (auto mean = MeanOf(gray, Erode(*m, kClassErode))) return mean;
  return MeanOf(gray, *m);
}

}  // namespace

AutoThreshold AutoRange(std::span<const uint8_t> gray, int64_t w, int64_t h, const Mask* a, const Mask* b) {
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(gray.size()) < static_cast<uint64_t>(w) * static_cast<uint64_t>(h))
    return {};
  auto ma = ClassMean(gray, w, h, a);
  auto mb = ClassMean(gray, w, h, b);
  if (!ma || !mb || std::abs(*ma - *mb) < kMinMeanGap) return {};
  const double mid = std::floor((*ma + *mb) / 2 + 0.5);
  return {static_cast<int>(std::clamp(mid, 0.0, 255.0)), true};
}

}  // namespace quev::golden
