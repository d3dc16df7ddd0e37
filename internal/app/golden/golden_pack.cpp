// Packing the golden overlay picture, and the default display settings.
#include "app/golden/golden_pack.hpp"

#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::golden {
namespace {

namespace g = quev::golden;

const uint8_t* Present(const g::Mask* m, const core::GrayImage& pic) {
  if (!m || !m->Valid() || m->W != pic.Width || m->H != pic.Height) return nullptr;
  return m->Pix.data();
}

// One layer: where area is set (and, for the band, not cut out) the colour is blended in.
struct Layer {
  const uint8_t* area = nullptr;
  const uint8_t* cut = nullptr;
  Rgb color{};
};

}  // namespace

goldenView defaultGoldenView() { return goldenView{}; }

std::optional<ui::RGBABuffer> PackGolden(const core::GrayImage* picture, const g::Mask* metal,
                                               const g::Mask* inspect, const g::Mask* sr, const goldenView& view) {
  if (!picture) return std::nullopt;
  const core::GrayImage& pic = *picture;
  if (pic.Width <= 0 || pic.Height <= 0) return ui::GetRGBA(0);
  const int64_t n = pic.Width * pic.Height;
  ui::RGBABuffer out = ui::GetRGBA(static_cast<size_t>(n * 4));
  if (static_cast<int64_t>(pic.Data.size()) < n) {
    // A picture that does not hold its pixels shows black rather than foreign bytes.
    for (int64_t i = 0; i < n; ++i) {
      uint8_t* o = out.data() + i * 4;
      o[0] = o[1] = o[2] = 0;
      o[3] = 255;
    }
    return out;
  }
  const int alpha = std::clamp(view.Opacity, 0, 100);
  const uint8_t* pm = Present(metal, pic);
  const uint8_t* pi = Present(inspect, pic);
  const uint8_t* ps = Present(sr, pic);

  Layer layers[3];
  int count = 0;
  if (view.ShowMask && (pi || pm)) layers[count++] = {pi ? pi : pm, nullptr, view.Color};
  if (view.ShowBand && pm && (pi || !view.ShowMask)) layers[count++] = {pm, pi, goldenBandColor};
  if (view.ShowSR && ps) layers[count++] = {ps, nullptr, goldenSRColor};

  const uint8_t* grey = pic.Data.data();
  uint8_t* dst = out.data();
  ui::parallelRows(n, [&](int64_t start, int64_t end) {
    for (int64_t i = start; i < end; ++i) {
      int c[3] = {grey[i], grey[i], grey[i]};
      for (int l = 0; l < count; ++l) {
        const Layer& L = layers[l];
        if (!L.area[i] || (L.cut && L.cut[i])) continue;
        for (int k = 0; k < 3; ++k) c[k] = goldenBlend(c[k], L.color[k], alpha);
      }
      uint8_t* o = dst + i * 4;
      o[0] = static_cast<uint8_t>(c[0]);
      o[1] = static_cast<uint8_t>(c[1]);
      o[2] = static_cast<uint8_t>(c[2]);
      o[3] = 255;
    }
  });
  return out;
}

}  // namespace quev::app::golden
