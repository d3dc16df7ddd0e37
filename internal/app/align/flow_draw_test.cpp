// The alignment-box pages drawn in a headless context: both faces in every state, theme and
// language, and the Delete key, which removes the selected box only over the viewer.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/align/align_panel.hpp"
#include "app/align/flow_panel.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "imgui.h"
#include "ui/headless.hpp"
#include "ui/theme.hpp"

namespace quev::app::align {
namespace {

using defect::testing::CountingPanel;
using defect::testing::MakeScene;

class FlowDrawTest : public defect::testing::DefectTest {
 protected:
  void SetUp() override {
    DefectTest::SetUp();
    align::MergeTexts();
    dp = &Make("teach", MakeScene(120, 90));
    app->align->modelLoaded(app->Scene);
    app->align->SetRois({{"A", 10, 10, 30, 30}, {"B", 60, 40, 30, 30}});
  }
  void TearDown() override {
    ui::ApplyTheme("light");
    DefectTest::TearDown();
  }

  // One frame: the viewer (hovered or not) and both columns of the face.
  void Frame(AlignFlowPanel& p, bool hovered) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(340, 700));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      p.DrawLeft();
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(340, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 700));
      ImGui::Begin("centre", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ui::viewerInput in;
      in.hovered = hovered;
      in.mouse = ImVec2(500, 300);
      app->Viewer->Inject(in);
      app->Viewer->Draw([&](ui::Overlay& o) { p.Overlay(o); }, {});
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(840, 0));
      ImGui::SetNextWindowSize(ImVec2(380, 700));
      ImGui::Begin("right", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      p.DrawRight();
      ImGui::End();
    });
  }

  ui::HeadlessContext ctx{1220, 700};
  CountingPanel* dp = nullptr;
};

TEST_F(FlowDrawTest, BothFacesDrawInEveryStateThemeAndLanguage) {
  for (bool op : {true, false}) {
    auto p = newAlignFlowPanel(*app, op);
    p->Activate();
    p->msg = "needTwo";
    p->editor.sel = 1;
    for (int st = 0; st < 4; ++st) {
      app->align->Disarm();
      dp->alignData.alignOut.reset();
      if (st > 0) {
        ASSERT_TRUE(app->align->Arm());
      }
      if (st >= 2) {
        auto o = std::make_shared<defect::AlignOutcome>();
        o->Rev = app->align->Rev;
        o->Usable = st == 2;
        o->Err = "no fit";
        o->Report.Level = st == 2 ? "ok" : "ng";
        o->Report.Matches.resize(2);
        o->Report.Matches[0].Found = core::Point{1, 2};
        dp->alignData.alignOut = o;
      }
      ASSERT_EQ(dp->AlignState(), st);
      for (const char* theme : {"light", "dark"})
        for (const char* lang : {"zh", "en", "ko"}) {
          ui::ApplyTheme(theme);
          SetLang(lang);
          Frame(*p, false);
        }
    }
    SetLang("en");
    // Without a flow the columns still draw.
    auto keep = std::move(app->align);
    Frame(*p, false);
    app->align = std::move(keep);
  }
  EXPECT_EQ(app->align->Rois.size(), 2u);
}

TEST_F(FlowDrawTest, DeleteRemovesTheSelectedBoxOnlyOverTheViewer) {
  for (bool op : {true, false}) {
    app->align->SetRois({{"A", 10, 10, 30, 30}, {"B", 60, 40, 30, 30}});
    auto p = newAlignFlowPanel(*app, op);
    p->Activate();
    p->editor.sel = 0;
    const int runs = dp->runs;
    Frame(*p, false);
    ctx.Key(GLFW_KEY_DELETE, true);
    Frame(*p, false);  // the key is down, but the viewer was not hovered
    ctx.Key(GLFW_KEY_DELETE, false);
    Frame(*p, true);
    EXPECT_EQ(app->align->Rois.size(), 2u) << op;
    ctx.Key(GLFW_KEY_DELETE, true);
    Frame(*p, true);
    ctx.Key(GLFW_KEY_DELETE, false);
    Frame(*p, true);
    ASSERT_EQ(app->align->Rois.size(), 1u) << op;
    EXPECT_EQ(app->align->Rois[0].Name, "B") << op;
    EXPECT_EQ(dp->runs, runs + 1) << op;
  }
}

}  // namespace
}  // namespace quev::app::align
