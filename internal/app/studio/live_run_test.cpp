// A teach page following a studio end to end: the run fetches the adopted scene's frames,
// learns on its good sample and inspects its test image.
#include <gtest/gtest.h>

#include "app/defect/defect_panel.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/golden/golden_queries.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/follow_fixture_test.hpp"
#include "inspect/inspect.hpp"

namespace quev::app::studio {
namespace {

using testing::BusyRecipe;
using testing::LitScene;
using testing::MetaOf;

class LiveRun : public testing::FollowTest {};

TEST_F(LiveRun, TheReportIsTheInspectionOfTheStudiosTestFrame) {
  link::Server& srv = Serve();
  app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
  app->Scene = LitScene();
  app->align.reset();  // parked: the run inspects the frame as it comes
  defect::DefectPanel p(*app, defect::defectModeInspect, NewServices());
  p.active = true;
  app->allPanels.push_back(&p);
  app->StartLive(srv.Addr());
  const snap::Meta meta = MetaOf(*app->Scene, BusyRecipe(*app->Scene));
  Publish(srv, meta);
  ASSERT_TRUE(testing::WaitUntil([&] {
    p.Tick();
    app->Jobs.Poll();
    return p.Report() != nullptr;
  })) << p.snapSrc.live << " " << p.snapSrc.msgText << " " << app->hint << " " << bool(p.Raw());
  auto frames = localFrames(app->Scene, &meta, 0, {"test"});
  ASSERT_TRUE(frames);
  const core::GrayImage& red = *frames->at({0, "test"});
  ASSERT_TRUE(p.Raw());
  EXPECT_EQ(p.Raw()->Data, red.Data);
  EXPECT_TRUE(p.learned[0]);
  auto regions = golden::inspectRegionsFor(app.get(), app->Scene);
  auto want = defect::runEngine().Inspect(defect::inspectImage(red), defect::inspectRegions(regions), p.inspectParams[0]);
  ASSERT_TRUE(want);
  EXPECT_EQ(*p.Report(), *want);
  app->allPanels.clear();
}

}  // namespace
}  // namespace quev::app::studio
