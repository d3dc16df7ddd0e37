// A studio and a teach application in one process on one loopback port: a stroke placed on the
// studio page becomes the teach page's test image.
#include <gtest/gtest.h>

#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/studio_fixture_page_test.hpp"
#include "app/studio/studio_publish.hpp"

namespace quev::app::studio {
namespace {

using namespace std::chrono_literals;
using testing::LitScene;

class LivePair : public testing::StudioTest {};

TEST_F(LivePair, AStudioStrokeReachesTheTeachTestImage) {
  auto& studio = Studio();
  studio.ModelLoaded();
  const std::string addr = app->live->srv->Addr();

  auto teachApp = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
  teachApp->Scene = LitScene();
  teachApp->align.reset();  // parked: the run takes the frame as it comes
  defect::DefectPanel teach(*teachApp, defect::defectModeInspect, NewServices());
  teach.active = true;
  teachApp->allPanels.push_back(&teach);
  teachApp->StartLive(addr);

  // Ticks both pages, the studio's clock 10 ms a round, until the teach page shows the
  // revision; returns the studio time it took.
  std::shared_ptr<const core::GrayImage> shown;
  auto follow = [&](int64_t rev) {
    const auto from = now;
    EXPECT_TRUE(testing::WaitUntil([&] {
      Step(10ms);
      teach.Tick();
      teachApp->Jobs.Poll();
      return teach.snapSrc.live && static_cast<int64_t>(teach.snapSrc.liveRev) == rev && teach.Raw() &&
             teach.Raw() != shown;
    })) << teach.snapSrc.msgText;
    shown = teach.Raw();
    return now - from;
  };
  follow(1);
  ASSERT_TRUE(teach.Raw());
  const auto before = teach.Raw()->Data;

  studio.tool = defect::toolBrightSpot;
  studio.placeSpot(40, 24, 5);
  EXPECT_LE(follow(2), kPublishMost);
  ASSERT_EQ(app->live->srv->Rev(), 2);

  const snap::Meta published = studio.snapMeta();
  auto frames = localFrames(app->Scene, &published, 0, {"test"});
  ASSERT_TRUE(frames);
  EXPECT_EQ(teach.Raw()->Data, frames->at({0, "test"})->Data);
  EXPECT_NE(teach.Raw()->Data, before);

  teachApp->allPanels.clear();
  teachApp->closeLive();
}

}  // namespace
}  // namespace quev::app::studio
