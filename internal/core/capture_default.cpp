// The light and warp of the built-in capture scenario and of a fresh application.
#include "core/light.hpp"
#include "core/warp.hpp"

namespace quev::core {

LightSetting DefaultLightSetting() {
  LightSetting l;
  l.Channels = {{LightRed, 512, true}, {LightGreen, 0, false}, {LightBlue, 0, false}, {LightWhite, 0, false}};
  l.Reflectance = kDefaultReflectance;
  l.Gain = 1;
  l.Offset = 0;
  l.TextureStrength = 1;
  return l;
}

LightSetting DefaultCaptureLight() {
  LightSetting l = DefaultLightSetting();
  l.Channels = {{LightRed, 512, true}, {LightGreen, 512, true}, {LightBlue, 512, true}, {LightWhite, 0, false}};
  return l;
}

WarpParams DefaultCaptureWarp() {
  WarpParams w;
  w.Tx = 14;
  w.Ty = -10;
  w.ThetaDeg = 0.3;
  return w;
}

}  // namespace quev::core
