// The alignment-box pages against a defect page that counts its run requests: confirm, edits,
// pictures, the operator's column, the administrator's report and the material under the pointer.
#include "app/align/flow_panel.hpp"

#include <gtest/gtest.h>

#include "app/align/align_panel.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "ui/fake_backend.hpp"
#include "ui/pack.hpp"

namespace quev::app::align {
namespace {

using Rois = std::vector<core::AlignRoi>;
using defect::testing::CountingPanel;
using defect::testing::MakeScene;

const Rois kTwo = {{"A", 10, 10, 30, 30}, {"B", 60, 50, 30, 30}};

ui::PointerEvent Ev(ui::PointerKind k, double x, double y) { return ui::PointerEvent{k, x, y, false}; }

class FlowTest : public defect::testing::DefectTest {
 protected:
  void SetUp() override {
    DefectTest::SetUp();
    align::MergeTexts();
  }
  void TearDown() override {
    face.reset();
    DefectTest::TearDown();
  }

  // The teach application with a defect page, the flow on the scene and one face.
  AlignFlowPanel& Face(bool op, std::shared_ptr<const model::Scene> scene = MakeScene(100, 100)) {
    dp = &Make("teach", std::move(scene));
    app->Viewer = std::make_unique<ui::Viewer>(&be);
    app->align->modelLoaded(app->Scene);
    app->align->SetRois(kTwo);
    face = newAlignFlowPanel(*app, op);
    return *face;
  }
  // An outcome for the flow's current revision.
  std::shared_ptr<defect::AlignOutcome> Outcome(bool usable) {
    auto o = std::make_shared<defect::AlignOutcome>();
    o->Rev = app->align->Rev;
    o->Usable = usable;
    dp->alignData.alignOut = o;
    return o;
  }
  // The pixels of the viewer's texture.
  std::vector<uint8_t> Shown() const {
    if (be.textures.empty()) return {};
    return be.textures.begin()->second.Pix;
  }

  ui::FakeBackend be;
  CountingPanel* dp = nullptr;
  std::unique_ptr<AlignFlowPanel> face;
};

TEST_F(FlowTest, ConfirmArmsWithTwoBoxesAndWarnsWithFewer) {
  AlignFlowPanel& p = Face(true);
  AlignFlow& f = *app->align;
  f.SetRois({kTwo[0]});
  const int rev = f.Rev;
  p.confirm();
  EXPECT_EQ(p.msg, "needTwo");
  EXPECT_FALSE(f.Armed);
  EXPECT_EQ(f.Rev, rev);
  EXPECT_EQ(dp->runs, 0);
  EXPECT_EQ(T("opAlign.needTwo"), "At least two boxes are required.");

  f.SetRois(kTwo);
  p.confirm();
  EXPECT_EQ(p.msg, "");
  EXPECT_TRUE(f.Armed);
  EXPECT_EQ(f.Rev, rev + 1);
  EXPECT_EQ(dp->runs, 1);
  p.confirm();  // again while armed: the alignment runs again
  EXPECT_EQ(f.Rev, rev + 2);
  EXPECT_EQ(dp->runs, 2);

  // A model without machine boxes restores an empty list; confirming then warns.
  p.resetBoxes();
  EXPECT_TRUE(f.Rois.empty());
  EXPECT_FALSE(f.Armed);
  EXPECT_EQ(dp->runs, 3);
  p.confirm();
  EXPECT_EQ(p.msg, "needTwo");
  p.ModelLoaded();
  EXPECT_EQ(p.msg, "");
}

TEST_F(FlowTest, EditsDisarmAndAskOneRun) {
  struct Case {
    const char* name;
    std::function<void(AlignFlowPanel&)> edit;
    bool disarms;
    int runs;
    Rois rois;
  } cases[] = {
      {"move by one pixel",
       [](AlignFlowPanel& p) {
         EXPECT_TRUE(p.Pointer(Ev(ui::PointerPress, 20, 20)));
         p.Pointer(Ev(ui::PointerDrag, 21, 20));
         EXPECT_TRUE(p.Pointer(Ev(ui::PointerRelease, 21, 20)));
       },
       true, 1, {{"A", 11, 10, 30, 30}, kTwo[1]}},
      {"move by less than a pixel",
       [](AlignFlowPanel& p) {
         p.Pointer(Ev(ui::PointerPress, 20, 20));
         p.Pointer(Ev(ui::PointerRelease, 20.9, 20.9));
       },
       false, 0, kTwo},
      {"right click",
       [](AlignFlowPanel& p) { EXPECT_FALSE(p.Pointer(Ev(ui::PointerRightClick, 20, 20))); }, false, 0, kTwo},
      {"delete the selection",
       [](AlignFlowPanel& p) {
         p.editor.sel = 0;
         p.deleteSelected();
         EXPECT_EQ(p.editor.sel, -1);
       },
       true, 1, {kTwo[1]}},
      {"delete without a selection", [](AlignFlowPanel& p) { p.deleteSelected(); }, false, 0, kTwo},
      {"delete a stale selection",
       [](AlignFlowPanel& p) {
         p.editor.sel = 2;
         p.deleteSelected();
         EXPECT_EQ(p.editor.sel, -1);
       },
       false, 0, kTwo},
      {"clear", [](AlignFlowPanel& p) { p.clearBoxes(); }, true, 1, {}},
      {"cancel keeps the boxes", [](AlignFlowPanel& p) { p.cancelTaught(); }, true, 1, kTwo},
      {"typed scale 9", [](AlignFlowPanel& p) { p.setScale(9); }, true, 1, kTwo},
  };
  for (const auto& c : cases) {
    AlignFlowPanel& p = Face(false);
    AlignFlow& f = *app->align;
    ASSERT_TRUE(f.Arm());
    const int rev = f.Rev;
    c.edit(p);
    EXPECT_EQ(f.Armed, !c.disarms) << c.name;
    EXPECT_EQ(f.Rev, rev + (c.disarms ? 1 : 0)) << c.name;
    EXPECT_EQ(dp->runs, c.runs) << c.name;
    EXPECT_EQ(f.Rois, c.rois) << c.name;
  }
  EXPECT_EQ(app->align->Scale, 4);

  AlignFlowPanel& p = Face(false);
  core::AlignConfig cfg = core::DefaultAlignConfig;
  cfg.SearchRadius = 250;
  cfg.MinOverlap = 0.5;
  p.setConfig(cfg);
  EXPECT_EQ(app->align->Config, cfg);

  // Without a flow every edit does nothing and the pointer is left to the viewer.
  app->align.reset();
  p.confirm();
  p.resetBoxes();
  p.clearBoxes();
  p.deleteSelected();
  p.setScale(3);
  EXPECT_FALSE(p.Pointer(Ev(ui::PointerPress, 20, 20)));
  EXPECT_EQ(p.msg, "");
  EXPECT_EQ(dp->runs, 1);
}

TEST_F(FlowTest, PicturesFollowTheChoiceOnceTheyExist) {
  AlignFlowPanel& p = Face(false);
  const auto design = ui::PackMaterial(app->Scene->Material);
  // The page packs on its view job; the picture reaches the viewer when the job is applied.
  auto tick = [&] {
    p.Tick();
    app->Jobs.Poll();
  };
  p.Activate();
  app->Jobs.Poll();
  EXPECT_EQ(dp->runs, 1);  // no capture yet: the defect page is asked for one
  EXPECT_EQ(be.created, 1);
  EXPECT_EQ(Shown(), design);

  p.chooseView(flowRaw);  // before any capture
  app->Jobs.Poll();
  EXPECT_EQ(p.view, flowRaw);
  EXPECT_EQ(p.shownView, flowDesign);
  EXPECT_EQ(Shown(), design);
  const int afterChoice = be.created;
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(be.created, afterChoice);  // nothing changed, nothing packed

  auto raw = std::make_shared<core::GrayImage>(100, 100);
  raw->Data.assign(raw->Data.size(), 77);
  dp->alignData.raw = raw;
  tick();  // the capture arrives: shown without a click
  EXPECT_EQ(p.shownView, flowRaw);
  EXPECT_EQ(Shown(), ui::PackGray(*raw));
  tick();
  EXPECT_EQ(be.created, afterChoice + 1);

  // The aligned view shows the design until the state is done.
  auto aligned = std::make_shared<core::GrayImage>(100, 100);
  aligned->Data.assign(aligned->Data.size(), 200);
  dp->alignData.aligned = aligned;
  p.chooseView(flowAligned);
  app->Jobs.Poll();
  EXPECT_EQ(Shown(), design);
  ASSERT_TRUE(app->align->Arm());
  Outcome(true);
  EXPECT_EQ(dp->AlignState(), defect::alignDone);
  tick();
  EXPECT_EQ(p.shownView, flowAligned);
  EXPECT_EQ(Shown(), ui::PackGray(*aligned));
  app->align->Disarm();
  tick();
  EXPECT_EQ(Shown(), design);

  // Hidden pages do not follow; a model load forgets what was shown.
  p.Deactivate();
  const int hidden = be.created;
  ASSERT_TRUE(app->align->Arm());
  Outcome(true);
  tick();
  EXPECT_EQ(be.created, hidden);
  p.ModelLoaded();
  EXPECT_EQ(p.view, flowDesign);
  EXPECT_EQ(p.shownView, -1);
  EXPECT_EQ(p.shownRaw, nullptr);
}

// Only what the shown view is made of repacks it: the design view ignores new captures and
// aligned pictures, and a choice of the view already shown packs nothing.
TEST_F(FlowTest, AnUnchangedViewPacksAndUploadsNothing) {
  AlignFlowPanel& p = Face(false);
  p.Activate();
  app->Jobs.Poll();
  ASSERT_EQ(p.shownView, flowDesign);
  const int packs = p.packs, created = be.created;
  for (int i = 0; i < 3; ++i) {
    auto raw = std::make_shared<core::GrayImage>(100, 100);
    raw->Data.assign(raw->Data.size(), uint8_t(10 + i));
    dp->alignData.raw = raw;  // a new capture arrives
    dp->alignData.aligned = std::make_shared<core::GrayImage>(*raw);
    p.Tick();
    app->Jobs.Poll();
  }
  p.chooseView(flowDesign);
  app->Jobs.Poll();
  EXPECT_EQ(p.packs, packs);
  EXPECT_EQ(be.created, created);
  EXPECT_TRUE(be.bands.empty());

  // A view job overtaken by a newer one before it is applied shows nothing.
  p.chooseView(flowRaw);  // packed (inline here), not yet applied
  auto newer = std::make_shared<core::GrayImage>(100, 100);
  newer->Data.assign(newer->Data.size(), 99);
  dp->alignData.raw = newer;
  p.Tick();
  app->Jobs.Poll();
  EXPECT_EQ(be.created, created + 1);
  EXPECT_EQ(Shown(), ui::PackGray(*newer));
}

TEST_F(FlowTest, TheOperatorButtonsAndStepFollowTheState) {
  AlignFlowPanel& p = Face(true);
  using Ids = std::vector<std::string>;
  auto ids = [&] {
    Ids out;
    for (const auto& b : p.operatorButtons()) out.push_back(std::string(b.id) + (b.enabled ? "" : " (off)"));
    return out;
  };
  EXPECT_EQ(ids(), (Ids{"op-align-confirm", "op-align-reset", "op-align-delete (off)"}));
  EXPECT_EQ(p.operatorStep().text.substr(0, 7), "Step 1:");

  ASSERT_TRUE(app->align->Arm());
  EXPECT_EQ(ids(), (Ids{"op-align-confirm (off)", "op-align-reset", "op-align-delete (off)"}));
  EXPECT_EQ(p.operatorStep().text, "Aligning, please wait…");

  Outcome(true);
  p.editor.sel = 1;
  EXPECT_EQ(ids(), (Ids{"op-align-confirm", "op-align-reset", "op-align-delete", "op-align-to-golden"}));
  EXPECT_EQ(p.operatorStep().text, "Aligned. Next: switch to the Golden Board page and confirm the inspection area.");
  EXPECT_FALSE(p.operatorStep().warn);

  auto failed = Outcome(false);
  failed->Err = "template is flat";
  const stepLine step = p.operatorStep();
  EXPECT_TRUE(step.warn);
  EXPECT_EQ(step.text, "Alignment failed.\n" + p.reason());
  EXPECT_FALSE(p.reason().empty());
  EXPECT_EQ(ids().size(), 3u);

  // The view buttons refuse a picture that does not exist yet.
  EXPECT_FALSE(p.viewAvailable(flowRaw));
  EXPECT_FALSE(p.viewAvailable(flowAligned));
  EXPECT_TRUE(p.viewAvailable(flowDesign));

  // Without an outcome there is nothing to explain.
  dp->alignData.alignOut.reset();
  EXPECT_EQ(p.reason(), "");
}

TEST_F(FlowTest, TheAdministratorReportScalesLengthsByTheWorkingScale) {
  AlignFlowPanel& p = Face(false);
  EXPECT_TRUE(p.infoRows().empty());
  EXPECT_EQ(T("roi.noReport"), "The current capture has not been aligned yet.");
  app->align->SetScale(2);
  ASSERT_TRUE(app->align->Arm());
  auto o = Outcome(true);
  o->ElapsedMs = 12.34;
  o->Report.Fit = core::Similarity{7, -5, 0, 1};
  o->Report.ResidualRms = 1.5;
  o->Report.MeanNcc = 0.9;
  core::RoiMatch found;
  found.Name = "A";
  found.Ncc = 0.876;
  found.Uniqueness = 0.3;
  found.Located = true;
  found.Expected = {20, 20};
  found.Found = core::Point{23, 24};
  core::RoiMatch lost;
  lost.Name = "B";
  o->Report.Matches = {found, lost};
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(p.infoRows(), (Rows{{"Elapsed ms", "12.3"},
                                {"Fit Tx", "14.00"},
                                {"Fit Ty", "-10.00"},
                                {"Rotation°", "0.000"},
                                {"Scale", "1.0000"},
                                {"Mean NCC", "0.900"},
                                {"Inlier residual RMS px", "3.000"}}));
  struct Cell {
    int row, col;
    const char* want;
  } cells[] = {{0, 0, "A"}, {0, 1, "0.88"}, {0, 2, "0.30"}, {0, 3, "Yes"}, {0, 4, "10.00"},
               {1, 3, "No"}, {1, 4, "—"},  {2, 0, ""}};
  for (const auto& c : cells) EXPECT_EQ(p.matchCell(c.row, c.col), c.want) << c.row << "," << c.col;

  o->Report.Fit.reset();
  const Rows rows = p.infoRows();
  EXPECT_EQ(rows[1].second, "—");
  EXPECT_EQ(rows[4].second, "—");
}

TEST_F(FlowTest, HoverNamesTheMaterialInsideThePicture) {
  auto scene = MakeScene(10, 8, 7, core::kMaterialSR, 2, 2, 3, 3);
  AlignFlowPanel& p = Face(true, scene);
  struct Case {
    int x, y;
    const char* want;
  } cases[] = {{0, 0, "Metal"}, {2, 3, "SR"}, {9, 7, "Metal"}, {10, 0, ""}, {0, 8, ""}, {-1, 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(p.Hover(c.x, c.y), c.want) << c.x << "," << c.y;

  auto shortMap = std::make_shared<model::Scene>(*scene);
  shortMap->Material.resize(79);
  app->Scene = shortMap;
  EXPECT_EQ(p.Hover(0, 0), "");
  p.Activate();  // a short map packs with the missing pixels black
  app->Jobs.Poll();
  EXPECT_EQ(Shown().size(), 10u * 8 * 4);
  app->Scene.reset();
  EXPECT_EQ(p.Hover(0, 0), "");
  EXPECT_FALSE(p.Pointer(Ev(ui::PointerPress, 1, 1)));
}

TEST_F(FlowTest, StateTextsAndBadgeColours) {
  struct Case {
    int state;
    const char* text;
    uint32_t fill, ink;
  } cases[] = {{0, "Not aligned", 0xff00d8ff, 0xff000000},
               {1, "Aligning", 0xff00d8ff, 0xff000000},
               {2, "Aligned", 0xff00c000, 0xff000000},
               {3, "Align failed", 0xff0000ff, 0xffffffff},
               {9, "Not aligned", 0xff00d8ff, 0xff000000}};
  for (const auto& c : cases) {
    EXPECT_EQ(alignStateText(c.state), c.text);
    EXPECT_EQ(stateBadgeColours(c.state).fill, c.fill) << c.state;
    EXPECT_EQ(stateBadgeColours(c.state).text, c.ink) << c.state;
  }
  EXPECT_STREQ(key(static_cast<flowView>(5)), "design");
}

}  // namespace
}  // namespace quev::app::align
