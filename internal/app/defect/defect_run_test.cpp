// The inspection run: what each change costs, the gate, staleness, failures and the mended loops.
#include <gtest/gtest.h>

#include "app/defect/run_fixture_test.hpp"

namespace quev::app::defect {
namespace {

using testing::Calls;
using testing::RunTest;

using Keys = std::vector<std::string>;

TEST_F(RunTest, EachChangeRedoesOnlyTheWorkItInvalidates) {
  DefectPanel& p = Make();
  testing::FakeBoard& board = Board();
  struct Step {
    const char* name;
    std::function<void()> change;
    Calls want;
    Keys jobs;
  } steps[] = {
      // The tint comes on once the alignment is done, so the first view is re-packed tinted.
      {"first run", [&] { p.requestRun(); }, {1, 1, 1, 0, 1, 1, 1, 1, 2}, {"defect", "defect-view"}},
      {"no change", [&] { p.requestRun(); }, {0, 0, 0, 0, 0, 0, 0, 1, 1}, {"defect"}},
      {"channel", [&] { p.SetChannel(1); }, {1, 1, 1, 0, 1, 1, 1, 1, 1}, {"defect"}},
      {"light", [&] {
         app->Light.Channels[1].Value = 300;
         p.LightChanged();
       }, {1, 1, 1, 0, 1, 0, 0, 1, 1}, {"defect"}},
      // Both make the alignment current again, so its tint comes back through a view job.
      {"re-armed", [&] {
         app->align->Arm();
         p.requestRun();
       }, {1, 0, 0, 0, 1, 0, 0, 1, 2}, {"defect", "defect-view"}},
      {"board align revision", [&] {
         board.alignRev = 6;
         p.requestRun();
       }, {0, 1, 1, 0, 1, 0, 0, 1, 2}, {"defect", "defect-view"}},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(Poll(), s.jobs) << s.name;
    EXPECT_EQ(engine->Take(), s.want) << s.name;
    ASSERT_EQ(p.AlignState(), alignDone) << s.name;
    EXPECT_TRUE(p.lastReport) << s.name;
    EXPECT_EQ(p.test, p.alignData.aligned) << s.name;
    EXPECT_EQ(p.golden, p.alignData.tpl->design) << s.name;
    EXPECT_EQ(p.renderedRev, p.renderRev) << s.name;
  }
  EXPECT_EQ(p.tintShown, (tintKey{true, quev::golden::Target::Metal, 1}));
  EXPECT_EQ(engine->goodSeed, 1001u);
  EXPECT_TRUE(p.learned[0] && p.learned[1]);
}

TEST_F(RunTest, WithoutAUsableAlignmentTheTeachProfileOnlyShowsTheCapture) {
  struct Case {
    const char* name;
    bool arm;
    bool outside;  // boxes outside the capture cannot be located
    bool outcome;
  } cases[] = {{"not armed", false, false, false}, {"unusable alignment", true, true, true}};
  for (const auto& c : cases) {
    DefectPanel& p = Make("teach", false);
    if (c.outside) app->align->SetRois({{"A", 2000, 2000, 20, 20}, {"B", 2100, 2000, 20, 20}});
    if (c.arm) {
      ASSERT_TRUE(app->align->Arm());
    }
    p.requestRun();
    EXPECT_EQ(Poll(), Keys{"defect"}) << c.name;
    const Calls n = engine->Take();
    EXPECT_EQ(n.learn, 0) << c.name;
    EXPECT_EQ(n.inspect, 0) << c.name;
    EXPECT_FALSE(p.lastReport) << c.name;
    EXPECT_EQ(p.test, p.alignData.raw) << c.name;
    EXPECT_EQ(engine->packed, p.test.get()) << c.name;
    EXPECT_EQ(bool(p.alignData.alignOut), c.outcome) << c.name;
    if (c.outcome) {
      EXPECT_FALSE(p.alignData.alignOut->Usable) << c.name;
    }
    EXPECT_EQ(p.AlignState(), c.arm ? alignFailed : alignOff) << c.name;
  }
}

TEST_F(RunTest, AnEmptyBoardBlocksButTheAlignmentIsStored) {
  DefectPanel& p = Make();
  Board(true);
  p.requestRun();
  Poll();
  const Calls n = engine->Take();
  EXPECT_EQ(n.align, 1);
  // A blocked board gives no classes: the template comes from the materials.
  EXPECT_EQ(n.design, 1);
  EXPECT_EQ(n.inspect + n.learn, 0);
  ASSERT_TRUE(p.alignData.alignOut);
  EXPECT_TRUE(p.alignData.alignOut->Usable);
  EXPECT_EQ(p.alignData.alignOut->GoldenRev, 0u);
  EXPECT_FALSE(p.lastReport);
  EXPECT_TRUE(p.InspectBlocked());
}

TEST_F(RunTest, ManualModeInspectsOnlyOnRequestAndLearnsOnlyWhenDue) {
  DefectPanel& p = Make();
  p.manual = true;
  struct Step {
    const char* name;
    std::function<void()> change;
    int learn, inspect;
    bool report;
  } steps[] = {
      {"shown", [&] { p.requestRun(); }, 0, 0, false},
      {"inspect", [&] { p.RunInspect(); }, 1, 1, true},
      {"light", [&] { p.LightChanged(); }, 0, 0, false},
      {"inspect again", [&] { p.RunInspect(); }, 0, 1, true},
      {"relearn", [&] {
         p.requestRelearn();
         p.requestRun();
       }, 1, 1, true},
  };
  for (const auto& s : steps) {
    s.change();
    Poll();
    const Calls n = engine->Take();
    EXPECT_EQ(n.learn, s.learn) << s.name;
    EXPECT_EQ(n.inspect, s.inspect) << s.name;
    EXPECT_EQ(bool(p.lastReport), s.report) << s.name;
    EXPECT_FALSE(p.inspectNow) << s.name;
    EXPECT_FALSE(p.relearn) << s.name;
  }
}

TEST_F(RunTest, StaleResultsAreDroppedAndTheirBuffersGoBack) {
  struct Case {
    const char* name;
    const char* profile;
    std::function<void(DefectPanel&)> before;  // before the request
    std::function<void(DefectPanel&)> during;  // between the worker and the apply step
    bool stored;
    Keys jobs;
  } cases[] = {
      {"model replaced", "teach", nullptr,
       [&](DefectPanel&) { app->Scene = std::make_shared<model::Scene>(*app->Scene); }, false, {"defect"}},
      {"hand-loaded image replaced", "teach",
       [&](DefectPanel& p) { p.user.img = Capture(core::DefaultCaptureWarp()); },
       [&](DefectPanel& p) { p.user.img = Capture(core::DefaultCaptureWarp(), 2); }, false, {"defect"}},
      {"live revision moved", "teach",
       [&](DefectPanel& p) {
         p.snapSrc = testing::LiveSource("s", 3);
         studio->test = Capture(core::DefaultCaptureWarp());
       },
       [&](DefectPanel& p) { p.snapSrc.liveRev = 4; }, false, {"defect"}},
      {"view kind changed", "teach", nullptr, [&](DefectPanel& p) { p.viewKind = "diff"; }, true,
       {"defect", "defect-view"}},
      {"studio view kind changed", "studio", nullptr, [&](DefectPanel& p) { p.viewKind = "diff"; }, true,
       {"defect", "defect-view"}},
  };
  for (const auto& c : cases) {
    DefectPanel& p = Make(c.profile, false);
    if (c.before) c.before(p);
    p.requestRun();
    c.during(p);
    while (ui::RGBAPool().Size() > 0) (void)ui::RGBAPool().Get(1);
    EXPECT_EQ(Poll(), c.jobs) << c.name;
    EXPECT_EQ(bool(p.test), c.stored) << c.name;
    EXPECT_EQ(p.renderedRev == p.renderRev, c.stored) << c.name;
    if (!c.stored) {
      EXPECT_EQ(ui::RGBAPool().Size(), 1u) << c.name;
      EXPECT_EQ(app->Viewer->ImageSize(), (std::pair<int, int>{0, 0})) << c.name;
    } else {
      // Exactly one view job shows the new kind from the new images.
      EXPECT_EQ(engine->packed, p.test.get()) << c.name;
      EXPECT_EQ(app->Viewer->ImageSize(), (std::pair<int, int>{512, 384})) << c.name;
    }
  }
}

TEST_F(RunTest, FailuresKeepImagesOutcomeReportAndRevisions) {
  struct Case {
    const char* name;
    std::function<void(DefectPanel&)> setup;
    const char* hint;      // empty: unchanged
    const char* snapText;  // the capture-source message, empty: none
    const char* liveFail;  // what the studio was told, empty: nothing
  } cases[] = {
      {"folder fetch", [&](DefectPanel& p) {
         p.snapSrc = testing::FolderSource("/f");
         studio->fail = "x";
       }, "Error: x", "x", ""},
      {"folder without a good frame", [&](DefectPanel& p) {
         p.snapSrc = testing::FolderSource("/f");
         p.learned = {};
       }, "Error: good sample missing", "good sample missing", ""},
      {"live without a good frame", [&](DefectPanel& p) {
         p.snapSrc = testing::LiveSource("s", 3);
         p.learned = {};
       }, "Error: good sample missing", "good sample missing", ""},
      {"live fetch", [&](DefectPanel& p) {
         p.snapSrc = testing::LiveSource("s", 3);
         studio->fail = "gone";
       }, "", "", "s@3: gone"},
      {"learn refuses", [&](DefectPanel& p) {
         p.inspectParams[0].EdgeMargin = 65;
         p.relearn = true;
       }, "Error: ", "", ""},
      {"inspect refuses", [&](DefectPanel& p) { p.inspectParams[0].EdgeMargin = 65; }, "Error: ", "", ""},
      {"worker throws", [&](DefectPanel&) { engine->throwInspect = true; }, "Error: defect: boom", "", ""},
  };
  for (const auto& c : cases) {
    DefectPanel& p = Make();
    p.requestRun();
    Poll();
    ASSERT_TRUE(p.lastReport) << c.name;
    const auto test = p.test, golden = p.golden, raw = p.alignData.raw;
    const auto report = p.lastReport;
    const auto outcome = p.alignData.alignOut;
    const uint64_t rendered = p.renderedRev;
    studio->test = Capture(core::DefaultCaptureWarp());
    app->hint.clear();
    ++p.renderRev;
    c.setup(p);
    p.requestRun();
    Poll();
    EXPECT_TRUE(app->hint.starts_with(c.hint)) << c.name << ": " << app->hint;
    if (std::string_view(c.hint) == "Error: ") {
      EXPECT_GT(app->hint.size(), 7u) << c.name;
    }
    if (!*c.hint) {
      EXPECT_EQ(app->hint, "") << c.name;
    }
    EXPECT_EQ(p.snapSrc.msgText, c.snapText) << c.name;
    EXPECT_EQ(p.snapSrc.msgKey, *c.snapText ? "defect.snap.error" : "") << c.name;
    EXPECT_EQ(p.snapSrc.msgErr, *c.snapText != 0) << c.name;
    EXPECT_EQ(studio->failed, *c.liveFail ? std::vector<std::string>{c.liveFail} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(p.test, test) << c.name;
    EXPECT_EQ(p.golden, golden) << c.name;
    EXPECT_EQ(p.alignData.raw, raw) << c.name;
    EXPECT_EQ(p.lastReport, report) << c.name;
    EXPECT_EQ(p.alignData.alignOut, outcome) << c.name;
    EXPECT_EQ(p.renderedRev, rendered) << c.name;
  }
}

TEST_F(RunTest, FetchedFramesJoinTheCacheAndAFolderRenderIsOwned) {
  DefectPanel& p = Make("teach", false);
  p.snapSrc = testing::FolderSource("/f");
  studio->test = Capture(core::DefaultCaptureWarp());
  studio->workDir = "/tmp/w";
  p.requestRun();
  p.requestRun();
  Poll();
  EXPECT_EQ(p.snapSrc.frames.size(), 1u);
  EXPECT_EQ(p.snapSrc.frames.at({0, "test"}), studio->test);
  EXPECT_EQ(p.snapSrc.owned, std::vector<std::string>{"/tmp/w"});
  EXPECT_EQ(p.snapSrc.workDir, "/tmp/w");
  EXPECT_EQ(p.alignData.raw, studio->test);
  // The folder's golden image is the model rendered under the light, noise-free.
  EXPECT_EQ(*p.golden, core::RenderChannel(app->Scene->Light, app->Light, 0));
}

TEST_F(RunTest, AHandLoadedImageInTheGoldenViewRunsOnce) {
  DefectPanel& p = Make();
  Board();
  p.requestRun();
  Poll();
  ASSERT_EQ(p.focusTintKey().on, true);
  p.user.img = Capture(core::DefaultCaptureWarp(), 5);
  p.viewKind = "golden";
  p.focus.target = quev::golden::Target::SR;
  engine->tinted = 0;
  p.requestRun();
  EXPECT_EQ(Poll(), Keys{"defect"});
  EXPECT_EQ(Poll(), Keys{});
  EXPECT_FALSE(p.golden);
  EXPECT_EQ(engine->tinted, 0);
  EXPECT_EQ(p.tintShown, (tintKey{false, quev::golden::Target::SR, 0}));
  EXPECT_EQ(engine->packed, p.test.get());
}

TEST_F(RunTest, AHandLoadedImageIsLearnedInTheFrameItIsInspectedIn) {
  struct Case {
    const char* name;
    bool arm;
    bool fromAligned;
  } cases[] = {{"aligned", true, true}, {"not armed (studio)", false, false}};
  for (const auto& c : cases) {
    DefectPanel& p = Make(c.arm ? "teach" : "studio", c.arm);
    if (!c.arm) p.mode = defectModeInspect;
    p.user.img = Capture(core::DefaultCaptureWarp());
    p.requestRun();
    Poll();
    ASSERT_TRUE(p.lastReport) << c.name;
    const Calls n = engine->Take();
    EXPECT_EQ(n.learn, 1) << c.name;
    EXPECT_EQ(n.good, 0) << c.name;
    EXPECT_EQ(engine->learnPix, (c.fromAligned ? p.alignData.aligned : p.user.img)->Data.data()) << c.name;
    EXPECT_EQ(engine->learnSkip > 0, c.fromAligned) << c.name;
  }
}

TEST_F(RunTest, ANewTestImageDropsTheProbe) {
  DefectPanel& p = Make();
  p.requestRun();
  Poll();
  p.lastProbe = inspect::ProbeReport{};
  p.probeRect = core::Rect{1, 1, 2, 2};
  p.requestRun();  // nothing changed: the same test image
  Poll();
  EXPECT_TRUE(p.lastProbe && p.probeRect);
  ++p.renderRev;
  p.requestRun();
  Poll();
  EXPECT_FALSE(p.lastProbe || p.probeRect);
}

TEST_F(RunTest, CapturesOfAnotherSizeAreRefusedWithoutAReadOutside) {
  struct Case {
    const char* name;
    bool arm;
  } cases[] = {{"aligned", true}, {"unaligned studio page", false}};
  for (const auto& c : cases) {
    DefectPanel& p = Make(c.arm ? "teach" : "studio", c.arm);
    if (!c.arm) p.mode = defectModeInspect;
    p.user.img = std::make_shared<const core::GrayImage>(300, 200);
    p.requestRun();
    Poll();
    EXPECT_FALSE(p.lastReport) << c.name;
    if (c.arm) {
      ASSERT_TRUE(p.alignData.alignOut) << c.name;
      EXPECT_FALSE(p.alignData.alignOut->Usable) << c.name;
      EXPECT_FALSE(p.alignData.alignOut->Err.empty()) << c.name;
    } else {
      EXPECT_TRUE(app->hint.starts_with("Error: ")) << c.name;
    }
  }
}

TEST_F(RunTest, ATemplateLightTheRendererCannotUseIsATemplateFailure) {
  DefectPanel& p = Make();
  snap::Meta meta;
  meta.Recipe.Light.Channels.push_back({});
  meta.Recipe.Light.Channels[0].Color = 7;
  meta.Recipe.Light.Channels[0].Enable = true;
  p.snapSrc = testing::FolderSource("/f", meta);
  studio->test = Capture(core::DefaultCaptureWarp());
  studio->good = studio->test;
  p.requestRun();
  Poll();
  ASSERT_TRUE(p.alignData.alignOut);
  EXPECT_EQ(p.alignData.alignOut->Err, "snap: light channel 0: unknown color 7");
  EXPECT_EQ(engine->Take().align, 0);
  EXPECT_FALSE(p.lastReport);
}

}  // namespace
}  // namespace quev::app::defect
