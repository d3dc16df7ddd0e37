// The defect page's test image rendered on the calling thread, and the image comparisons the
// capture, studio and manual checks make against it.
#pragma once

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "core/gray.hpp"

namespace quev::app::selftest {

// The test image the page would synthesise now for the camera channel: a copy of the light, the
// enabled strokes, the page's noise and capture warp. Empty without a loaded model.
core::GrayImage simulate(const App& a, const defect::DefectPanel& p, int channel);

// Equal images: the same number of pixel bytes and identical bytes. A missing image equals nothing.
bool equalImages(const core::GrayImage* x, const core::GrayImage* y);
inline bool equalImages(const std::shared_ptr<const core::GrayImage>& x, const core::GrayImage& y) {
  return equalImages(x.get(), &y);
}

}  // namespace quev::app::selftest
