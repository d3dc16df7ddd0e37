// The studio render, the view re-pack and the probe jobs of the defect page.
#include <gtest/gtest.h>

#include "app/defect/run_fixture_test.hpp"

namespace quev::app::defect {
namespace {

using testing::Calls;
using testing::RunTest;

using Keys = std::vector<std::string>;

TEST_F(RunTest, TheProbeBoxIsRoundedOutwardAndDroppedWhenTheTestImageChanged) {
  DefectPanel& p = Make();
  p.requestProbe(10.6, 20.2, 5.1, 3.9);
  EXPECT_EQ(Poll(), Keys{});  // no report yet
  p.requestRun();
  Poll();
  ASSERT_TRUE(p.lastReport);
  struct Case {
    const char* name;
    double x, y, w, h;
    inspect::Rect want;
    bool stale;
  } cases[] = {
      {"fractions", 10.6, 20.2, 5.1, 3.9, {10, 20, 6, 4}, false},
      {"negative corner", -2.5, -0.5, 2, 2, {-3, -1, 2, 2}, false},
      {"not a number", std::nan(""), 1, INFINITY, 2, {0, 1, 0, 2}, false},
      {"outside", 9000, 9000, 10, 10, {9000, 9000, 10, 10}, false},
      {"test replaced meanwhile", 1, 1, 4, 4, {1, 1, 4, 4}, true},
  };
  for (const auto& c : cases) {
    p.lastProbe.reset();
    p.requestProbe(c.x, c.y, c.w, c.h);
    if (c.stale) p.test = std::make_shared<const core::GrayImage>(*p.test);
    EXPECT_EQ(Poll(), Keys{"defect-probe"}) << c.name;
    EXPECT_EQ(engine->probeBox, c.want) << c.name;
    EXPECT_EQ(bool(p.lastProbe), !c.stale) << c.name;
  }
  // A box outside the image probes nothing.
  p.requestProbe(9000, 9000, 10, 10);
  Poll();
  ASSERT_TRUE(p.lastProbe);
  EXPECT_EQ(p.lastProbe->Rect, (inspect::Rect{}));
}

TEST_F(RunTest, AProbeTheEngineRefusesKeepsTheLastProbe) {
  DefectPanel& p = Make();
  p.requestRun();
  Poll();
  p.requestProbe(1, 1, 4, 4);
  Poll();
  ASSERT_TRUE(p.lastProbe);
  const auto before = *p.lastProbe;
  p.inspectParams[0].EdgeMargin = 65;
  p.requestProbe(2, 2, 8, 8);
  Poll();
  EXPECT_TRUE(app->hint.starts_with("Error: ")) << app->hint;
  EXPECT_GT(app->hint.size(), 7u);
  EXPECT_EQ(p.lastProbe, before);
}

TEST_F(RunTest, TheViewJobRepacksOnlyAndAGoldenViewWithoutAGoldenImageRuns) {
  DefectPanel& p = Make();
  testing::FakeBoard& board = Board();
  p.requestRun();
  Poll();
  engine->Take();
  struct Step {
    const char* name;
    std::function<void()> change;
    Keys jobs;
    int packs;
    bool tinted;
  } steps[] = {
      {"golden", [&] { p.viewKind = "golden"; }, {"defect-view"}, 1, false},
      {"diff", [&] { p.viewKind = "diff"; }, {"defect-view"}, 1, false},
      {"test, tinted", [&] { p.viewKind = "test"; }, {"defect-view"}, 1, true},
      {"board revision moved during the job", [&] { board.rev = 2; }, {"defect-view", "defect-view"}, 2, true},
      {"golden without a golden image", [&] {
         p.golden = nullptr;
         p.viewKind = "golden";
       }, {"defect"}, 1, false},
  };
  for (const auto& s : steps) {
    // The board's revision change lands between the request and the apply step.
    if (std::string_view(s.name).starts_with("board")) {
      p.requestView();
      s.change();
    } else {
      s.change();
      p.requestView();
    }
    EXPECT_EQ(Poll(), s.jobs) << s.name;
    const Calls n = engine->Take();
    EXPECT_EQ(n.pack, s.packs) << s.name;
    if (s.jobs[0] == "defect-view") {
      EXPECT_EQ(n.pair + n.align + n.inspect + n.learn, 0) << s.name;
    }
    EXPECT_EQ(p.tintShown.on, s.tinted) << s.name;
    EXPECT_EQ(p.tintShown, p.focusTintKey()) << s.name;
  }
}

TEST_F(RunTest, TheStudioRendersOnlyWhenItsInputsMoved) {
  DefectPanel& p = Make("studio");
  struct Step {
    const char* name;
    std::function<void()> change;
    int pairs;
    const char* shown;  // which image was packed last
  } steps[] = {
      {"first", [&] { p.requestRun(); }, 1, "test"},
      {"unchanged", [&] { p.requestRender(); }, 0, "test"},
      {"golden view", [&] {
         p.viewKind = "golden";
         p.requestRender();
       }, 0, "golden"},
      {"light", [&] { p.LightChanged(); }, 1, "golden"},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(Poll(), Keys{"defect"}) << s.name;
    const Calls n = engine->Take();
    EXPECT_EQ(n.pair, s.pairs) << s.name;
    EXPECT_EQ(n.inspect + n.align + n.learn, 0) << s.name;
    EXPECT_EQ(engine->packed, (std::string_view(s.shown) == "test" ? p.test : p.golden).get()) << s.name;
    EXPECT_EQ(p.renderedRev, p.renderRev) << s.name;
  }
  EXPECT_FALSE(p.lastReport);
}

TEST_F(RunTest, TintedPackingBlendsOnlyInsideAMaskOfTheImagesSize) {
  core::GrayImage img(2, 1, {100, 100});
  quev::golden::Mask in{2, 1, {1, 0}}, shorter{1, 1, {1}};
  struct Case {
    const char* name;
    const quev::golden::Mask* mask;
    quev::golden::Target t;
    std::vector<uint8_t> want;
  } cases[] = {
      {"metal", &in, quev::golden::Target::Metal, {154, 65, 154, 255, 100, 100, 100, 255}},
      {"sr", &in, quev::golden::Target::SR, {65, 135, 65, 255, 100, 100, 100, 255}},
      {"mask of another size", &shorter, quev::golden::Target::Metal, {100, 100, 100, 255, 100, 100, 100, 255}},
      {"no mask", nullptr, quev::golden::Target::Metal, {100, 100, 100, 255, 100, 100, 100, 255}},
  };
  for (const auto& c : cases) {
    auto got = PackGrayTint(img, c.mask, kTintPercent, focusColor(c.t));
    got.resize(8);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace quev::app::defect
