// Whole frames on the real pages of the sample machines: what the viewer is sent, and where the
// packing of a large capture happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "app/align/flow_panel.hpp"
#include "app/app.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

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

// What reached the window layer, whole or in bands, against the pictures the viewer showed.
struct pictureLog {
  struct shown {
    int w = 0, h = 0;
    size_t hash = 0;
  };
  std::vector<shown> pictures;
  size_t sentBytes = 0, shownBytes = 0;

  // Called after every frame.
  void Note(const ui::Viewer& v, const ui::FakeBackend& be) {
    for (; bands < be.bands.size(); ++bands) {
      const auto* t = be.Find(be.bands[bands].tex);
      if (t != nullptr) sentBytes += size_t(t->W) * size_t(be.bands[bands].rows) * 4;
    }
    for (const auto& [id, t] : be.textures)
      if (seen.insert(id).second && !t.banded) sentBytes += t.Pix.size();
    std::vector<ui::TextureID> key;
    for (const auto& st : v.Strips()) key.push_back(st.Tex);
    if (key.empty() || key == last || v.Uploading()) return;
    last = key;
    const auto [w, h] = v.ImageSize();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    const size_t row = size_t(w) * 4;
    for (const auto& st : v.Strips()) {
      const auto* t = be.Find(st.Tex);
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(t->Pix.size(), size_t(t->W) * size_t(t->H) * 4);
      shownBytes += t->Pix.size();
      std::copy(t->Pix.begin() + ptrdiff_t(size_t(st.Y0 - st.T0) * row),
                t->Pix.begin() + ptrdiff_t(size_t(st.Y1 - st.T0) * row), px.begin() + ptrdiff_t(size_t(st.Y0) * row));
    }
    const std::string_view bytes(reinterpret_cast<const char*>(px.data()), px.size());
    pictures.push_back({w, h, std::hash<std::string_view>{}(bytes)});
  }

 private:
  size_t bands = 0;
  std::set<ui::TextureID> seen;
  std::vector<ui::TextureID> last;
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

// The same on a model large enough for banded uploads, for the operator's and the administrator's
// alignment page: every picture goes to the window layer once, and only pictures that are shown.
TEST_F(FramePacing, ALargeModelLoadAndTheFirstDefectRunSendEachPictureOnce) {
  const struct {
    access::Role role;
    const char* page;
  } cases[] = {{access::Role::Operator, "op-align"}, {access::Role::Admin, "roi"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto a = NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Demo>()), "", "light", "teach",
                    Jobs::Mode::Threaded);
    a->SetRole(c.role);
    headlessFrames d(*a);
    pictureLog log;
    auto settle = [&] {
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      int quiet = 0;
      while (quiet < 30 && Clock::now() < deadline) {  // the ticks of an idle page change nothing
        d.Frame();
        log.Note(*a->Viewer, d.Window());
        const bool busy = a->loading || a->Jobs.AnyBusy() || a->Viewer->Uploading();
        quiet = busy ? 0 : quiet + 1;
        if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    a->LoadModel(0);
    settle();
    ASSERT_NE(a->ActivePanel(), nullptr);
    EXPECT_EQ(a->ActivePanel()->ID(), c.page);
    auto* dp = defect::defectPanelOf(a.get());
    ASSERT_NE(dp, nullptr);
    EXPECT_NE(dp->Raw(), nullptr) << "the first defect run has ended";
    ASSERT_EQ(log.pictures.size(), 1u);
    // The operator has no defect page; the administrator's shows its run's test picture.
    const int defect = TabOf(*a, "defect");
    EXPECT_EQ(defect >= 0, c.role == access::Role::Admin);
    if (defect >= 0) {
      a->switchTab(defect);
      settle();
      ASSERT_EQ(log.pictures.size(), 2u);
      EXPECT_NE(log.pictures[0].hash, log.pictures[1].hash);
    }
    for (const auto& p : log.pictures) EXPECT_EQ(std::make_pair(p.w, p.h), a->Viewer->ImageSize());
    EXPECT_EQ(log.sentBytes, log.shownBytes) << "nothing is sent twice or sent and dropped";
  }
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

  // What packing a capture costs: the hand-over frame must stay far below it. Both are the
  // quickest of a few, so that a busy machine does not decide.
  constexpr int kCaptures = 3;
  double packMs = 1e9, handover = 1e9, longest = 0;
  for (int i = 0; i < kCaptures; ++i) {
    const core::GrayImage pic(5860, 4020);
    const auto t0 = Clock::now();
    ui::PutRGBA(ui::PackGray(pic));
    packMs = std::min(packMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  int frames = 0;
  for (int i = 0; i < kCaptures; ++i) {
    SCOPED_TRACE(i);
    auto raw = std::make_shared<core::GrayImage>(5860, 4020);
    dp->alignData.raw = raw;
    const int packs = page->packs;
    const size_t bandsBefore = d.Window().bands.size();
    bool handedOver = false;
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
        handedOver = true;
        handover = std::min(handover, ms);
        EXPECT_TRUE(a->Viewer->Uploading()) << "the frame of the hand-over sends one band, not the picture";
        EXPECT_EQ(d.Window().bands.size(), bands + 1);
      }
      if (page->shownRaw != raw) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(handedOver);
    ASSERT_EQ(page->shownRaw, raw);
    ASSERT_FALSE(a->Viewer->Uploading());
    EXPECT_EQ(page->packs, packs + 1);
    EXPECT_GT(d.Window().bands.size(), bandsBefore + 1);
    EXPECT_EQ(a->Viewer->ImageSize(), std::make_pair(5860, 4020));
  }
  EXPECT_LT(handover, packMs / 4) << "the hand-over frame packs nothing";
  std::printf("5860x4020 capture: hand-over frame %.2f ms of UI-thread time (a pack %.2f ms), longest of %d frames "
              "%.2f ms\n",
              handover, packMs, frames, longest);
}

// The studio's light render, packed on its job, reaches the viewer in bands: the frame that applies
// it sends one band, and the picture shown before stays until the last band is in.
TEST_F(FramePacing, TheStudioLightRenderReachesItsViewerInBands) {
  auto a = NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Demo>()), "", "light", "studio",
                  Jobs::Mode::Threaded);
  a->SetRole(access::Role::Admin);
  headlessFrames d(*a);
  a->Viewer->SetUploadBudget({4, 1, size_t(1) << 20});  // one band of 1 MB a frame
  a->LoadModel(0);
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    if (turn == 1) {  // a light edit renders again
      ASSERT_EQ(a->ActivePanel()->ID(), "light");
      a->Light.Channels[3].Enable = true;
      a->Light.Channels[3].Value += 40;
      a->NotifyLightChanged();
    }
    std::vector<ui::TextureID> old;
    for (const auto& st : a->Viewer->Strips()) old.push_back(st.Tex);
    const size_t whole = d.Window().uploads.size(), bandsBefore = d.Window().bands.size();
    int started = 0, uploadFrames = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while ((started == 0 || a->loading || a->Jobs.AnyBusy() || a->Viewer->Uploading()) && Clock::now() < deadline) {
      const size_t bands = d.Window().bands.size();
      d.Frame();
      if (!a->Viewer->Uploading()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      ++uploadFrames;
      if (started++ == 0) {
        EXPECT_EQ(d.Window().bands.size(), bands + 1) << "the frame of the hand-over sends one band";
      }
      std::vector<ui::TextureID> shown;
      for (const auto& st : a->Viewer->Strips()) shown.push_back(st.Tex);
      EXPECT_EQ(shown, old) << "never a half-new picture";
    }
    ASSERT_GT(started, 0) << "the render reached the viewer";
    EXPECT_FALSE(a->Viewer->Uploading());
    EXPECT_EQ(d.Window().uploads.size(), whole) << "nothing went up whole";
    EXPECT_GE(uploadFrames, 10);
    EXPECT_EQ(d.Window().bands.size(), bandsBefore + size_t(uploadFrames) + 1);
    EXPECT_EQ(a->Viewer->ImageSize(), std::make_pair(int(a->Scene->W), int(a->Scene->H)));
    std::vector<ui::TextureID> now;
    for (const auto& st : a->Viewer->Strips()) now.push_back(st.Tex);
    EXPECT_NE(now, old);
  }
}

}  // namespace
}  // namespace quev::app
