// The lighting page's box measurement: rendering only the box's sub-scene beside rendering the
// whole picture and measuring the same box, both on the full-size scene.
#ifdef QUEV_BENCH_HAS_app_light
#include <memory>

#include "app/light/light_measure.hpp"
#include "core/light.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 5860, kH = 4020;
const core::Rect kBox{2000, 1500, 586, 402};

Registrar reg([] {
  auto scene = std::make_shared<core::LightScene>();
  {
    core::GrayImage img = TestImage(kW, kH);
    std::vector<uint8_t> mat(img.Data.size());
    for (int64_t y = 0; y < kH; ++y)
      for (int64_t x = 0; x < kW; ++x) mat[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>((x / 97 + y / 53) % 4);
    *scene = core::NewLightScene(img, std::move(mat)).value();
  }
  const core::LightSetting light = core::DefaultCaptureLight();
  AddPair(
      "light-measure/5860x4020",
      [scene, light](benchmark::State& st) {
        // What the page's job runs: the clamped box rendered from its sub-scene and measured.
        const core::CameraChannel red[] = {core::CameraRed};
        for (auto _ : st)
          benchmark::DoNotOptimize(app::light::measureBox(*scene, light, red, app::light::clampRect(kW, kH, kBox)));
      },
      [scene, light](benchmark::State& st) {
        for (auto _ : st) {
          const core::GrayImage img = core::RenderChannel(*scene, light, core::CameraRed);
          benchmark::DoNotOptimize(core::MeasureGv(img, kBox));
        }
      });
});

}  // namespace
}  // namespace quev::bench
#endif
