// The focus tint: when it is on, which mask and colour, and its tinted packing.
#include "app/defect/focus_tint.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

std::array<uint8_t, 3> focusColor(quev::golden::Target t) {
  if (t == quev::golden::Target::SR) return {0, 200, 0};
  return {255, 0, 255};
}

ui::RGBABuffer PackGrayTint(const core::GrayImage& img, const quev::golden::Mask* mask, int percent,
                                  std::array<uint8_t, 3> col) {
  const int64_t n = ui::PixelCount(img);
  if (n <= 0) return {};
  if (!mask || !mask->Valid() || mask->W != img.Width || mask->H != img.Height || n != img.Width * img.Height)
    return ui::PackGray(img);
  const int p = std::clamp(percent, 0, 100);
  ui::RGBABuffer out = ui::GetRGBA(static_cast<size_t>(n) * 4);
  const uint8_t* src = img.Data.data();
  const uint8_t* m = mask->Pix.data();
  uint8_t* dst = out.data();
  ui::parallelRows(n, [&](int64_t start, int64_t end) {
    for (int64_t i = start; i < end; ++i) {
      const int v = src[i];
      uint8_t* o = dst + i * 4;
      if (m[i] == 0) {
        o[0] = o[1] = o[2] = static_cast<uint8_t>(v);
      } else {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(std::min(255, (v * (100 - p) + col[c] * p + 50) / 100));
      }
      o[3] = 255;
    }
  });
  return out;
}

ui::RGBABuffer pack(const tintSpec& spec, const core::GrayImage& img) {
  if (spec.on()) return PackGrayTint(img, spec.mask.get(), kTintPercent, spec.col);
  return ui::PackGray(img);
}

bool userMaskDrawable(const DefectPanel& p) {
  if (p.mode != defectModeInspect) return false;
  const auto* board = gb::boardOf(&p.a);
  if (!board || !board->Ready()) return false;
  const AlignFlow* flow = alignFlow(&p.a);
  if (!flow || !flow->Required()) return true;
  return p.AlignState() == alignDone;
}

tintSpec DefectPanel::focusTint() const {
  if (mode != defectModeInspect || viewKind != "test") return {};
  const auto* board = gb::boardOf(&a);
  if (!board || !board->Ready() || board->Empty() || !userMaskDrawable(*this)) return {};
  auto d = board->Derived();
  if (!d) return {};
  const quev::golden::MaskPtr& m = focus.target == quev::golden::Target::SR ? d->sr : d->metalInspect;
  if (!m || m->W <= 0 || m->H <= 0 || static_cast<int64_t>(m->Pix.size()) != m->W * m->H) return {};
  return {m, focusColor(focus.target), focus.target};
}

tintKey DefectPanel::focusTintKey() const {
  const bool on = focusTint().on();
  const auto* board = gb::boardOf(&a);
  return {on, focus.target, on && board ? board->Rev() : 0};
}

}  // namespace quev::app::defect
