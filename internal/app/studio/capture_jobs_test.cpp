// The teach page's capture section: Snap and Load with the folders they own or leave, the
// stale check, the capture switch, hostile captures, and what the page deletes at exit.
#include "app/studio/capture_jobs.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/studio/capture_fixture_test.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/follow_fixture_test.hpp"
#include "inspect/paramsfile.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::app::studio {
namespace {

namespace fs = std::filesystem;

class CaptureSection : public testing::FollowTest {
 protected:
  defect::testing::CountingPanel& Page(std::shared_ptr<const model::Scene> scene = testing::LitScene()) {
    app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
    app->Scene = std::move(scene);
    page = std::make_unique<defect::testing::CountingPanel>(*app, defect::defectModeInspect, NewServices());
    page->active = true;
    app->allPanels.push_back(page.get());
    return *page;
  }
  std::string Shown() {
    return Logged("left", ImVec2(340, 1600), [&] { page->svc->drawSnapSection(*page); });
  }
  // A capture folder of the scene: the listed channels' test and good images of grey 't' and
  // 'g', with the recipe edited by edit.
  fs::path Capture(const std::string& name, const std::vector<std::string>& channels,
                   const std::function<void(snap::Meta&)>& edit = {}) {
    const fs::path d = env.dir.path() / name;
    snap::Meta m = page->snapMeta();
    m.Producer = "quev-camera 1";
    if (edit) edit(m);
    for (const std::string& ch : channels)
      for (const char* kind : {"test", "good"}) {
        snap::Frame f{m.Width, m.Height, common::Bytes(static_cast<size_t>(m.Width * m.Height), uint8_t(kind[0]))};
        EXPECT_TRUE(snap::WriteImage(d, m, ch, kind, f));
      }
    EXPECT_TRUE(snap::WriteMeta(d / "snap.json", m));
    return d;
  }
  void Load(const std::string& path) {
    page->requestSnapLoad(path);
    app->Jobs.Poll();
  }
  void Snap() {
    page->requestSnap();
    app->Jobs.Poll();
  }
  void Toggle() {
    const auto at = Locate("left", ImVec2(340, 1600), [&] { page->svc->drawSnapSection(*page); },
                           "###chk-snap-on", 20);
    ASSERT_TRUE(at);
    bool run = false;
    ctx.Click(at->x, at->y, [&] {
      Logged("left", ImVec2(340, 1600), [&] { run = page->svc->drawSnapSection(*page) || run; });
    });
    if (run) page->requestRun();
  }

  testing::captureEnv env;
};

TEST_F(CaptureSection, ASnapOwnsOneFolderAndRunsOnce) {
  auto& p = Page();
  p.runs = 0;
  Snap();
  const auto snaps = env.Temps("quev-snap-");
  ASSERT_EQ(snaps.size(), 1u);
  const defect::snapSource& s = p.snapSrc;
  EXPECT_TRUE(s.on);
  EXPECT_EQ(s.owned, std::vector<std::string>{snaps[0].string()});
  EXPECT_EQ(s.srcDir, snaps[0].string());
  ASSERT_TRUE(s.meta);
  EXPECT_TRUE(s.frames.contains({0, "test"}));
  EXPECT_FALSE(p.liveFollow);
  EXPECT_EQ(p.runs, 1);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("Snap done: " + snaps[0].filename().string()), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Edited after the snap"), std::string::npos) << shown;

  // A second snap replaces the first folder and the hand-loaded image.
  p.user.img = std::make_shared<const core::GrayImage>(64, 48);
  Snap();
  EXPECT_FALSE(p.user.img);
  const auto again = env.Temps("quev-snap-");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], snaps[0]);
}

TEST_F(CaptureSection, AnEditAfterTheSnapMakesItStaleAndTheRunKeepsTheCapturedImage) {
  // A page whose runs run.
  app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
  app->Scene = testing::LitScene();
  defect::DefectPanel p(*app, defect::defectModeInspect, NewServices());
  p.active = true;
  auto settle = [&] {
    for (int i = 0; i < 10 && app->Jobs.AnyBusy(); ++i) app->Jobs.Poll();
  };
  p.requestSnap();
  settle();
  ASSERT_TRUE(p.snapSrc.on);
  ASSERT_TRUE(p.test);
  const auto test = p.test;
  EXPECT_FALSE(p.snapStale());
  defect::strokeEntry e;
  e.gv = std::make_shared<core::DefectStroke>();
  e.gv->Radius = 3;
  p.strokes.push_back(e);
  ++p.renderRev;
  p.requestRun();
  settle();
  EXPECT_NE(Logged("left", ImVec2(340, 1600), [&] { p.svc->drawSnapSection(p); })
                .find("Edited after the snap - snap again."),
            std::string::npos);
  EXPECT_EQ(p.test, test);
  EXPECT_EQ(p.snapSrc.checkedRev, p.renderRev);
  // Taken back: the same recipe again.
  p.strokes.pop_back();
  ++p.renderRev;
  EXPECT_FALSE(p.snapStale());
}

TEST_F(CaptureSection, AJobEndingAfterAModelLoadLeavesThePageAlone) {
  auto& p = Page();
  const fs::path other = Capture("other", {"red"}), all = Capture("all", {"red", "green", "blue"});
  env.Camera("cp " + (all / "*").string() + " \"$4\"");
  for (bool snap : {true, false}) {
    // A load of green, which the folder lacks: the camera renders it into a work folder.
    p.channel = snap ? 0 : 1;
    if (snap) p.requestSnap();
    else p.requestSnapLoad(other.string());
    ASSERT_EQ(env.Temps("quev-snap-").size(), 1u) << snap;
    app->Scene = testing::LitScene();
    app->Jobs.Poll();
    EXPECT_TRUE(env.Temps("quev-snap-").empty()) << snap;
    EXPECT_FALSE(p.snapSrc.meta) << snap;
    EXPECT_TRUE(p.snapSrc.owned.empty()) << snap;
    EXPECT_TRUE(p.snapSrc.msgKey.empty()) << snap;
    EXPECT_TRUE(fs::exists(other / "snap.json"));
  }
}

TEST_F(CaptureSection, LoadsAdoptTheCaptureAndOwnOnlyWhatTheyMade) {
  auto& p = Page();
  // A capture of another model: refused after its description.
  const fs::path otherModel = Capture("pcb-b", {"red"}, [](snap::Meta& m) { m.Model.ID = "FM1/PCB-B"; });
  env.Camera("exit 1");
  Load(otherModel.string());
  EXPECT_NE(Shown().find("Capture does not match the current model or size: FM1/PCB-B"), std::string::npos);
  EXPECT_FALSE(p.snapSrc.meta);
  EXPECT_TRUE(env.Temps("quev-snap-").empty());
  EXPECT_EQ(env.Argv(), "");

  // Red only while green is selected: green comes from the camera into a new work folder.
  const fs::path redOnly = Capture("red-only", {"red"}, [](snap::Meta& m) {
    m.Recipe.Noise = {2, 0.02, 5};
  });
  const fs::path green = env.dir.path() / "green-out";
  {
    auto m = snap::ReadMeta(redOnly)->Meta;
    m.Images.clear();
    snap::Frame f{m.Width, m.Height, common::Bytes(static_cast<size_t>(m.Width * m.Height), 'G')};
    ASSERT_TRUE(snap::WriteImage(green, m, "green", "test", f));
    ASSERT_TRUE(snap::WriteMeta(green / "snap.json", m));
  }
  env.Camera("cp " + (green / "*").string() + " \"$4\"");
  p.channel = 1;
  p.learned[1] = true;
  Load(redOnly.string() + "/");
  const defect::snapSource& s = p.snapSrc;
  ASSERT_EQ(s.msgKey, "defect.snap.loaded") << s.msgText;
  const auto work = env.Temps("quev-snap-");
  ASSERT_EQ(work.size(), 1u);
  EXPECT_EQ(s.workDir, work[0].string());
  EXPECT_EQ(s.owned, std::vector<std::string>{work[0].string()});
  EXPECT_EQ(s.srcDir, redOnly.string());
  EXPECT_EQ(s.frames.at({1, "test"})->Data[0], 'G');
  EXPECT_NE(env.Argv().find("-channels\ngreen\n"), std::string::npos) << env.Argv();
  // The folder's own description, its recipe now the page's.
  EXPECT_EQ(s.meta->Producer, "quev-camera 1");
  EXPECT_EQ(p.noise, (core::SensorNoise{2, 0.02, 5}));
  EXPECT_NE(Shown().find("Capture loaded: red-only"), std::string::npos);
  EXPECT_FALSE(p.snapStale());

  // An owned snap folder loaded again stays owned and becomes the work folder.
  const fs::path full = Capture("full", {"red", "green", "blue"});
  env.Camera("cp " + (full / "*").string() + " \"$4\"");
  p.channel = 0;
  Snap();
  const std::string snapDir = s.srcDir;
  ASSERT_TRUE(fs::exists(fs::path(snapDir) / "snap.json"));
  EXPECT_FALSE(fs::exists(work[0])) << "the new snap dropped the work folder";
  env.ForgetArgv();
  Load(snapDir);
  EXPECT_EQ(s.srcDir, snapDir);
  EXPECT_EQ(s.workDir, snapDir);
  EXPECT_EQ(s.owned, std::vector<std::string>{snapDir});
  EXPECT_EQ(env.Argv(), "");

  // At exit the owned folders go and the loaded ones stay.
  p.Close();
  EXPECT_FALSE(fs::exists(snapDir));
  EXPECT_TRUE(env.Temps("quev-snap-").empty());
  EXPECT_TRUE(fs::exists(redOnly / "red.png"));
  EXPECT_TRUE(fs::exists(full / "snap.json"));
}

TEST_F(CaptureSection, ALoadOfOtherLightIsStaleAndAForeignParameterFileIsIgnored) {
  auto& p = Page();
  const fs::path lit = Capture("lit", {"red"}, [](snap::Meta& m) { m.Recipe.Light.Channels[0].Value = 100; });
  inspect::ParamsFile params;
  params.Model = "FM1/PCB-B";
  params.Width = 64;
  params.Height = 48;
  ASSERT_TRUE(inspect::WriteParamsFile(lit / "inspect.json", params));
  p.learnK = 7;
  Load(lit.string());
  EXPECT_TRUE(p.snapSrc.on);
  EXPECT_TRUE(p.snapStale());
  EXPECT_EQ(p.learnK, 7);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("Edited after the snap - snap again."), std::string::npos) << shown;
  EXPECT_NE(shown.find("The inspection parameter file belongs to another model or size (FM1/PCB-B) and was ignored."),
            std::string::npos)
      << shown;

  // The model's own file is taken.
  params.Model = "FM1/PCB-A";
  params.LearnK = 3;
  ASSERT_TRUE(inspect::WriteParamsFile(lit / "inspect.json", params));
  Load(lit.string());
  EXPECT_EQ(p.learnK, 3);
  EXPECT_EQ(p.inspMsg.key, "defect.params.loaded");
}

TEST_F(CaptureSection, HostileCapturesEndAsErrorsAndKeepTheHeldOne) {
  auto& p = Page();
  const fs::path good = Capture("good", {"red"});
  Load(good.string());
  ASSERT_TRUE(p.snapSrc.on);
  const auto held = p.snapSrc.meta;
  const size_t strokes = p.strokes.size();

  auto write = [&](const std::string& name, const std::string& text) {
    const fs::path d = env.dir.path() / name;
    fs::create_directories(d);
    std::ofstream(d / "snap.json") << text;
    return d.string();
  };
  const std::string valid = snap::Marshal(*held).value();
  std::string wrongType = valid;
  wrongType.replace(wrongType.find("\"width\": 64"), 11, "\"width\": \"64\"");
  const fs::path badImage = Capture("bad-image", {"red"});
  std::ofstream(badImage / "red.png") << "not a png";
  const fs::path empty = env.dir.path() / "empty";
  fs::create_directories(empty);

  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"broken JSON", write("broken", "{\"format\": \"quev-snap\", ")},
      {"huge JSON", write("huge", std::string(40 << 20, ' '))},
      {"wrong types", write("types", wrongType)},
      {"image not its entry", badImage.string()},
      {"folder without a description", empty.string()},
      {"no such path", (env.dir.path() / "missing" / "snap.json").string()},
  };
  for (const Case& c : cases) {
    Load(c.path);
    EXPECT_EQ(p.snapSrc.msgKey, "defect.snap.error") << c.name;
    EXPECT_NE(Shown().find("Snap failed: snap: "), std::string::npos) << c.name << ": " << p.snapSrc.msgText;
    EXPECT_EQ(p.snapSrc.meta, held) << c.name;
    EXPECT_EQ(p.strokes.size(), strokes) << c.name;
    EXPECT_TRUE(p.snapSrc.on) << c.name;
  }

  p.snapSrc.msgKey.clear();
  Load("  \t ");
  EXPECT_NE(Shown().find("Enter a capture folder or description file path."), std::string::npos);
  EXPECT_FALSE(app->Jobs.Busy(kSnapJob));
}

TEST_F(CaptureSection, TheSwitchUsesTheHeldCaptureOrSnapsAndLeavesALiveScene) {
  auto& p = Page();
  // Off to on with nothing held: a snap.
  Toggle();
  app->Jobs.Poll();
  ASSERT_TRUE(p.snapSrc.on);
  ASSERT_EQ(env.Temps("quev-snap-").size(), 1u);
  const uint64_t rev = p.renderRev;
  Toggle();
  EXPECT_FALSE(p.snapSrc.on);
  EXPECT_GT(p.renderRev, rev);
  // On again with the capture held: no new snap, a run.
  p.runs = 0;
  Toggle();
  EXPECT_TRUE(p.snapSrc.on);
  EXPECT_EQ(p.runs, 1);
  EXPECT_EQ(env.Temps("quev-snap-").size(), 1u);

  // While live: following stops, and the switch does nothing else.
  p.snapSrc.live = true;
  p.liveFollow = true;
  const auto snaps = env.Temps("quev-snap-");
  Toggle();
  app->Jobs.Poll();
  EXPECT_FALSE(p.liveFollow);
  EXPECT_FALSE(p.snapSrc.live);
  EXPECT_EQ(env.Temps("quev-snap-"), snaps);
}

}  // namespace
}  // namespace quev::app::studio
