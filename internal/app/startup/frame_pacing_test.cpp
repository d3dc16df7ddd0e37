// Whole frames on the real pages of the small sample: what the viewer is sent, and where the
// packing of a large capture happens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/align/flow_panel.hpp"
#include "app/app.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"

namespace quev::app {
namespace {

using Clock = std::chrono::steady_clock;

class FramePacing : public ::testing::Test {
 protected:
  void SetUp() override { startup::StartUp(); }
  std::unique_ptr<App> Make(Jobs::Mode mode) {
    return NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Small>()), "", "light", "teach", mode);
  }
  static int TabOf(const App& a, std::string_view id) {
    for (size_t i = 0; i < a.panels.size(); ++i)
      if (a.panels[i]->ID() == id) return int(i);
    return -1;
  }
};

TEST_F(FramePacing, AModelLoadAndTheFirstDefectRunUploadEachPictureOnce) {
  auto a = Make(Jobs::Mode::Synchronous);
  headlessFrames d(*a);
  a->LoadModel(0);
  d.Settle();
  const int defect = TabOf(*a, "defect");
  ASSERT_GE(defect, 0);
  a->switchTab(defect);
  d.Settle();
  for (int i = 0; i < 30; ++i) d.Frame();  // the ticks of an idle page change nothing
  const auto& up = d.Window().uploads;
  ASSERT_GE(up.size(), 2u);
  std::printf("%zu pictures uploaded\n", up.size());
  for (size_t i = 0; i < up.size(); ++i)
    for (size_t j = i + 1; j < up.size(); ++j) EXPECT_NE(up[i], up[j]) << "uploads " << i << " and " << j;
}

// The capture is packed on the page's view job; the frame that hands it over only starts the
// upload, which the following frames finish in bands.
TEST_F(FramePacing, ALargeCaptureReachesTheViewerInBands) {
  auto a = Make(Jobs::Mode::Threaded);
  headlessFrames d(*a);
  a->LoadModel(0);
  d.Settle();
  auto* page = dynamic_cast<align::AlignFlowPanel*>(a->ActivePanel());
  auto* dp = defect::defectPanelOf(a.get());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(dp, nullptr);
  d.Window().keepPixels = false;
  a->Viewer->SetUploadBudget({4, 1, 0});  // one band a frame: the hand-over is seen frame by frame
  page->chooseView(align::flowRaw);
  d.Settle();

  auto raw = std::make_shared<core::GrayImage>(5860, 4020);
  dp->alignData.raw = raw;
  const int packs = page->packs;
  const size_t bandsBefore = d.Window().bands.size();
  double handover = -1, longest = 0;
  int frames = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while ((page->shownRaw != raw || a->Viewer->Uploading()) && Clock::now() < deadline) {
    const bool before = a->Viewer->Uploading() || page->shownRaw == raw;
    const size_t bands = d.Window().bands.size();
    const auto t0 = Clock::now();
    d.Frame();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    longest = std::max(longest, ms);
    ++frames;
    if (!before && page->shownRaw == raw) {
      handover = ms;
      EXPECT_TRUE(a->Viewer->Uploading()) << "the frame of the hand-over sends one band, not the picture";
      EXPECT_EQ(d.Window().bands.size(), bands + 1);
    }
    if (page->shownRaw != raw) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(page->shownRaw, raw);
  ASSERT_FALSE(a->Viewer->Uploading());
  EXPECT_EQ(page->packs, packs + 1);
  EXPECT_GT(d.Window().bands.size(), bandsBefore + 1);
  EXPECT_EQ(a->Viewer->ImageSize(), std::make_pair(5860, 4020));
  std::printf("5860x4020 capture: hand-over frame %.2f ms of UI-thread time, longest of %d frames %.2f ms\n",
              handover, frames, longest);
}

}  // namespace
}  // namespace quev::app
