// The lighting page's background jobs: render, box measurement and reflectance estimate.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app.hpp"
#include "app/light/light_panel.hpp"
#include "app/light/light_measure.hpp"
#include "app/text.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::light {

void LightPanel::requestRender() {
  if (!a.Scene) return;
  Work work = [this, scene = a.Scene, light = a.Light.Clone(), showMaterial = a.ShowMaterial, display = a.Display,
               ch = a.CameraChannel()]() -> ApplyStep {
    ui::RGBABuffer rgba;
    if (showMaterial) {
      rgba = ui::PackMaterial(scene->Material);
    } else if (display == kDisplayRGB) {
      rgba = ui::PackRGB(core::RenderChannel(scene->Light, light, core::CameraRed),
                         core::RenderChannel(scene->Light, light, core::CameraGreen),
                         core::RenderChannel(scene->Light, light, core::CameraBlue));
    } else {
      rgba = ui::PackGray(core::RenderChannel(scene->Light, light, ch));
    }
    return [this, scene, rgba = std::move(rgba)]() mutable {
      if (a.Scene == scene && active) {
        a.Viewer->SetImage(static_cast<int>(scene->W), static_cast<int>(scene->H), std::move(rgba));
      } else {
        ui::PutRGBA(std::move(rgba));
      }
    };
  };
  a.Jobs.Run("light-render", std::move(work));
}

void LightPanel::requestMeasure() {
  if (!a.Scene) return;
  std::vector<core::CameraChannel> channels;
  if (a.Display == kDisplayRGB) {
    channels = {core::CameraRed, core::CameraGreen, core::CameraBlue};
  } else {
    channels = {a.CameraChannel()};
  }
  const core::Rect region =
      measure.value_or(core::Rect{0, 0, static_cast<double>(a.Scene->W), static_cast<double>(a.Scene->H)});
  Work work = [this, scene = a.Scene, light = a.Light.Clone(), region, channels]() -> ApplyStep {
    std::vector<channelStat> out = measureBox(scene->Light, light, channels, clampRect(scene->W, scene->H, region));
    return [this, scene, out = std::move(out)]() mutable {
      if (a.Scene == scene) stats = std::move(out);
    };
  };
  a.Jobs.Run("light-measure", std::move(work));
}

void LightPanel::requestEstimate() {
  if (!a.Scene) return;
  Work work = [this, scene = a.Scene, light = a.Light.Clone(), ch = a.CameraChannel()]() -> ApplyStep {
    auto est = core::EstimateReflectance(scene->Median, scene->Light, light, ch);
    return [this, scene, ch, est = std::move(est)] {
      if (a.Scene != scene) return;  // another model came meanwhile
      if (!est) {
        a.SetHint(T("common.error", "msg", est.error().Message()));
        return;
      }
      for (int m = 0; m < core::kMaterialCount; ++m) {
        const double v = est->Value[static_cast<size_t>(m)];
        // A value that is not a number cannot be stored; infinities clamp like any other.
        if (est->Valid[static_cast<size_t>(m)] && !std::isnan(v)) setReflectance(m, ch, v);
      }
      a.NotifyLightChanged();
    };
  };
  a.Jobs.Run("light-estimate", std::move(work));
}

}  // namespace quev::app::light
