// The in-process render of the defect page's test image.
#include "app/selftest/simulate.hpp"

#include "core/defect_pair.hpp"

namespace quev::app::selftest {

core::GrayImage simulate(const App& a, const defect::DefectPanel& p, int channel) {
  if (!a.Scene) return {};
  const core::LightSetting light = a.Light.Clone();
  return core::RenderDefectPairWarped(a.Scene->Light, light, channel, p.sceneStrokes(), p.gvStrokes(), p.noise, p.warp)
      .Test;
}

bool equalImages(const core::GrayImage* x, const core::GrayImage* y) {
  if (!x || !y) return false;
  return x->Data == y->Data;
}

}  // namespace quev::app::selftest
