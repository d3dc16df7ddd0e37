// Captures of the demo model rendered by the camera, aligned back to the model.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "camera/render.hpp"
#include "core/capture_align.hpp"
#include "core/downsample.hpp"
#include "core/verdict.hpp"
#include "core/warp.hpp"
#include "model/model.hpp"
#include "refgen.hpp"

namespace quev::camera {
namespace {
namespace fs = std::filesystem;

// The demo-size sample machine, written once for these tests.
class DemoMachine {
 public:
  static DemoMachine& Get() {
    static DemoMachine d;
    return d;
  }
  std::shared_ptr<const model::Scene> scene;

 private:
  DemoMachine() : root_(fs::temp_directory_path() / ("camera-align-" + std::to_string(getpid()))) {
    mkref::Options opt;
    opt.Out = root_.string();
    opt.size = mkref::Size::Demo;
    auto st = mkref::Generate(opt);
    EXPECT_TRUE(st) << st.error().Message();
    auto models = model::ScanHost("FM1", (root_ / "FM1").string());
    auto info = model::FindModel(models, "FM1/PCB-A");
    EXPECT_TRUE(info.has_value());
    if (!info) return;
    auto loaded = model::LoadScene(*info);
    EXPECT_TRUE(loaded) << loaded.error().Message();
    if (loaded) scene = *loaded;
  }
  ~DemoMachine() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

// Warps within the limits the alignment is built for: shifts up to the search radius, turns up
// to 2 degrees, scale 0.98 to 1.02, with and without sensor noise.
TEST(AlignRenderedCapture, DemoModelComesBackWithinTolerance) {
  auto scene = DemoMachine::Get().scene;
  ASSERT_TRUE(scene);
  ASSERT_GE(scene->MachineRois.size(), 2u);
  const core::GrayImage tpl = *core::DownsampleArea(scene->Median, 2);
  struct Case {
    double tx, ty, theta, scale;
    bool noise;
    int64_t defects = 0;
  } cases[] = {
      {14, -10, 0.3, 1, false, 10},  // the built-in scenario
      {14, -10, 0.3, 1, true},  {118, 0, 0, 1, false}, {0, -118, 0, 1, false},
      {-80, 60, 2, 1, false},    {40, 30, -2, 1.02, true}, {-25, -40, 1, 0.98, false},
  };
  for (const auto& c : cases) {
    snap::CoreRecipe core = DefaultRecipe(scene.get(), c.defects, 7).Core();
    if (c.noise) core.Noise = core::SensorNoise{2.5, 0.3, 5};
    core::WarpParams w;
    w.Tx = c.tx;
    w.Ty = c.ty;
    w.ThetaDeg = c.theta;
    w.Scale = c.scale;
    snap::Recipe recipe = snap::NewRecipe(core.Product, core.Light, core.Noise, core.Defects, core.Scene).WithWarp(w);
    auto r = Render(scene.get(), {0}, false, recipe);
    ASSERT_TRUE(r) << r.error().Message();
    const core::GrayImage cap = r->Frames.at({"red", "test"}).Gray();
    auto a = core::AlignCapture(tpl, cap, scene->MachineRois, 2, core::DefaultAlignConfig);
    ASSERT_TRUE(a) << a.error().Message();
    EXPECT_EQ(a->Report.Level, "ok") << c.tx << "," << c.ty << " " << (a->Report.Reasons.empty() ? "" : a->Report.Reasons[0].Message);
    ASSERT_TRUE(a->Usable) << c.tx << "," << c.ty;
    const auto truth = core::CompareToTruth(a->FullFit, recipe.CoreWarp(), scene->MachineRois, scene->W, scene->H);
    EXPECT_LE(truth.MaxErrorPx, 1.5) << c.tx << "," << c.ty << " theta " << c.theta;
  }
}

}  // namespace
}  // namespace quev::camera
