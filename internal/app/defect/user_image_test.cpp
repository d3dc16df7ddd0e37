// Loading an image by hand on the inspection page: the job's three outcomes, the dialog's, and
// going back to the simulation.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/file_dialog.hpp"
#include "common/png.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::defect {
namespace {

namespace fs = std::filesystem;
using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

using imgPtr = std::shared_ptr<const core::GrayImage>;

class UserImageTest : public DefectTest {
 protected:
  std::string Png(const std::string& name, int64_t w, int64_t h) {
    const std::vector<uint8_t> pix(static_cast<size_t>(w * h), 90);
    const fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << common::EncodePngGray(pix.data(), w, h).value();
    return p.string();
  }
  // A page in the middle of work: images, a report, a probe, a live scene it follows.
  CountingPanel& Busy() {
    CountingPanel& p = Make("teach");
    auto img = std::make_shared<const core::GrayImage>(100, 100);
    p.golden = p.test = p.alignData.raw = p.alignData.aligned = img;
    p.alignData.alignOut = std::make_shared<const AlignOutcome>();
    p.lastReport = std::make_shared<const inspect::Report>();
    p.lastProbe = inspect::ProbeReport{};
    p.probeRect = core::Rect{1, 2, 3, 4};
    p.liveFollow = true;
    p.snapSrc.on = true;
    return p;
  }
  std::string Line(const statusMsg& m) const { return m.key.empty() ? "" : T(m.key, "msg", m.text); }

  common::TempDir dir_{"quev-load"};
};

TEST_F(UserImageTest, AGoodImageReplacesTheSourceAndEverythingMadeFromTheOld) {
  CountingPanel& p = Busy();
  const std::string path = Png("board.png", 100, 100);
  const uint64_t rev = p.renderRev;
  p.requestLoadImage("  " + path + "\t");
  EXPECT_EQ(p.runs, 0) << "the page changes only in the apply step";
  app->Jobs.Poll();
  ASSERT_TRUE(p.user.img);
  EXPECT_EQ(p.user.img->Width, 100);
  EXPECT_EQ(p.user.img->Data[0], 90);
  EXPECT_EQ(p.user.path, path);
  EXPECT_EQ(p.user.dir, dir_.path().string());
  EXPECT_EQ(Line(p.imgMsg), "Image loaded: board.png");
  EXPECT_EQ(p.loadedNote(), "Loaded image: board.png (100x100)");
  EXPECT_FALSE(p.imgMsg.err);
  EXPECT_FALSE(p.liveFollow || p.snapSrc.on);
  EXPECT_FALSE(p.golden || p.test || p.alignData.raw || p.alignData.alignOut || p.alignData.aligned);
  EXPECT_FALSE(p.lastReport || p.lastProbe || p.probeRect);
  EXPECT_EQ(p.renderRev, rev + 1);
  EXPECT_EQ(p.runs, 1);
}

TEST_F(UserImageTest, AFailedLoadOnlySetsTheMessage) {
  const std::string narrow = Png("narrow.png", 99, 100);
  const std::string missing = (dir_.path() / "nofile.png").string();
  struct Case {
    std::string path, line;
    bool job;
  } cases[] = {
      {"   ", "Loading the image failed: empty path", false},
      {narrow, "Image size does not match the model: 99x100 (100x100)", true},
      {missing, "Loading the image failed: nofile.png: open " + missing + ": no such file or directory", true},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Busy();
    const imgPtr before = std::make_shared<const core::GrayImage>(100, 100);
    p.user = {before, "/old/a.png", "/old"};
    const uint64_t rev = p.renderRev;
    p.requestLoadImage(c.path);
    EXPECT_EQ(app->Jobs.Poll().size(), c.job ? 1u : 0u) << c.path;
    EXPECT_EQ(Line(p.imgMsg), c.line);
    EXPECT_TRUE(p.imgMsg.err) << c.path;
    EXPECT_EQ(p.user.img, before) << c.path;
    EXPECT_EQ(p.user.dir, "/old") << c.path;
    EXPECT_TRUE(p.golden && p.lastReport && p.snapSrc.on && p.liveFollow) << c.path;
    EXPECT_EQ(p.renderRev, rev) << c.path;
    EXPECT_EQ(p.runs, 0) << c.path;
  }
}

TEST_F(UserImageTest, ALoadIsDroppedWhenTheModelChangedAndNeverStartsWithoutOne) {
  CountingPanel& p = Busy();
  p.requestLoadImage(Png("board.png", 100, 100));
  app->Scene = MakeScene(100, 100);
  app->Jobs.Poll();
  EXPECT_FALSE(p.user.img);
  EXPECT_EQ(p.imgMsg.key, "");
  EXPECT_EQ(p.runs, 0);

  app->Scene.reset();
  p.requestLoadImage(Png("b.png", 100, 100));
  CountingPanel& synth = Make("studio");
  synth.requestLoadImage(Png("c.png", 100, 100));
  EXPECT_TRUE(app->Jobs.Poll().empty());
}

TEST_F(UserImageTest, ALoadLeavesALiveScene) {
  CountingPanel& p = Busy();
  p.snapSrc.live = true;
  p.snapSrc.liveSess = "s1";
  p.snapSrc.liveRev = 7;
  p.snapSrc.meta = snap::Meta{};
  p.snapSrc.frames[{0, "test"}] = p.test;
  const uint64_t rev = p.renderRev;
  p.requestLoadImage(Png("board.png", 100, 100));
  app->Jobs.Poll();
  EXPECT_FALSE(p.snapSrc.on || p.snapSrc.live || p.snapSrc.meta);
  EXPECT_TRUE(p.snapSrc.frames.empty());
  EXPECT_EQ(p.snapSrc.liveSess, "");
  EXPECT_EQ(p.renderRev, rev + 2) << "one for leaving the scene, one for the new image";
}

TEST_F(UserImageTest, TheFileDialogsOutcomes) {
  const std::string path = Png("board.png", 100, 100);
  struct Case {
    const char* name;
    common::Result<std::string> picked;
    std::string line;
    size_t jobs;
  } cases[] = {
      {"no dialog", common::Fail(common::Error(ErrNoFileDialog)), "No file dialog: install zenity", 0},
      {"failed", common::Fail(common::Error("file dialog error 0x5")), "The file dialog failed: file dialog error 0x5", 0},
      {"cancelled", std::string(), "", 0},
      {"blank", std::string("  "), "", 0},
      {"chosen", path, "Image loaded: board.png", 1},
  };
  for (auto& c : cases) {
    CountingPanel& p = Make("teach");
    p.loadPicked(c.picked);
    EXPECT_EQ(app->Jobs.Poll().size(), c.jobs) << c.name;
    EXPECT_EQ(Line(p.imgMsg), c.line) << c.name;
  }
}

TEST_F(UserImageTest, UseSimulationDropsTheImageAndKeepsItsFolder) {
  CountingPanel& p = Busy();
  p.user = {p.test, "/pics/a.png", "/pics"};
  p.imgMsg = {"defect.manual.loaded", "a.png", false};
  const uint64_t rev = p.renderRev;
  p.clearUserImage();
  EXPECT_FALSE(p.user.img);
  EXPECT_EQ(p.loadedNote(), "");
  EXPECT_EQ(p.user.path, "");
  EXPECT_EQ(p.user.dir, "/pics");
  EXPECT_FALSE(p.golden || p.test);
  EXPECT_EQ(p.imgMsg.key, "");
  EXPECT_EQ(p.renderRev, rev + 1);
  EXPECT_EQ(p.runs, 1);
}

TEST_F(UserImageTest, SwitchingManualModeOffRunsAtOnce) {
  CountingPanel& p = Make("teach");
  p.setManual(true);
  EXPECT_TRUE(p.manual);
  EXPECT_EQ(p.runs, 0);
  p.setManual(false);
  EXPECT_FALSE(p.manual);
  EXPECT_EQ(p.runs, 1);
}

}  // namespace
}  // namespace quev::app::defect
