// The defect page's columns, keys and parameters window, drawn in a context without a window.
#include <GLFW/glfw3.h>

#include <functional>

#include <gtest/gtest.h>
#include <optional>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/defect_right.hpp"
#include "app/defect/params_edit.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/labels.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"
#include "ui/widgets.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

// The snap section asks for a run on every frame.
struct MarkingStudio : studioServices {
  bool drawSnapSection(DefectPanel&) override { return true; }
};

class ColumnsTest : public DefectTest {
 protected:
  void SetUp() override {
    DefectTest::SetUp();
    look_.emplace();
  }
  void TearDown() override {
    look_.reset();
    DefectTest::TearDown();
  }

  // One frame: the left column in its window, then the page's dialogs, as the shell draws them.
  void Frame(DefectPanel& p, const std::function<void()>& before = {}) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(340, 1000));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      if (before) before();
      p.DrawLeft();
      ImGui::End();
      p.DrawDialogs();
    });
  }
  void Key(DefectPanel& p, int key, const std::function<void()>& before = {}) {
    ctx.Key(key, true);
    Frame(p, before);
    ctx.Key(key, false);
    Frame(p);
  }
  void Click(DefectPanel& p, float x, float y) {
    ctx.Click(x, y, [&] { Frame(p); });
  }

  ui::HeadlessContext ctx{1600, 1000};

 private:
  std::optional<ui::test::TestLook> look_;
};

TEST_F(ColumnsTest, KeysRunInspectCloseTheWindowAndEndTools) {
  enum Setup { plain, paramsOpen, userMask, frameTool };
  struct Case {
    const char* name;
    const char* profile;
    bool scene;
    Setup setup;
    int key;
    bool textInput;
    int runs;
    bool wantParams, wantUserMask;
    int wantTool;
    size_t umPoints, framePoints;
  } cases[] = {
      {"F5", "teach", true, plain, GLFW_KEY_F5, false, 1, false, false, toolSelect, 0, 0},
      {"F5 with the window open", "teach", true, paramsOpen, GLFW_KEY_F5, false, 1, true, true, toolFrame, 1, 1},
      {"F5 without a model", "teach", false, plain, GLFW_KEY_F5, false, 0, false, false, toolSelect, 0, 0},
      {"F5 in synthesis", "studio", true, plain, GLFW_KEY_F5, false, 0, false, false, toolSelect, 0, 0},
      {"Esc closes the window first", "teach", true, paramsOpen, GLFW_KEY_ESCAPE, false, 0, false, true, toolFrame, 1,
       1},
      {"Esc ends mask drawing", "teach", true, userMask, GLFW_KEY_ESCAPE, false, 0, false, false, toolFrame, 0, 1},
      {"Esc ends the frame tool", "teach", true, frameTool, GLFW_KEY_ESCAPE, false, 0, false, false, toolSelect, 0, 0},
      {"Backspace in a text field keeps the mask point", "teach", true, userMask, GLFW_KEY_BACKSPACE, true, 0, false,
       true, toolFrame, 1, 1},
      {"Backspace removes the mask point", "teach", true, userMask, GLFW_KEY_BACKSPACE, false, 0, false, true,
       toolFrame, 0, 1},
      {"Backspace removes the frame point even in a text field", "teach", true, frameTool, GLFW_KEY_BACKSPACE, true, 0,
       false, false, toolFrame, 0, 0},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile, c.scene ? MakeScene(100, 100) : nullptr);
    app->hint = "busy";
    p.um.frame = ui::FrameTool(ui::FramePolygon);
    p.frame = ui::FrameTool(ui::FramePolygon);
    if (c.setup != plain && c.setup != frameTool) p.um.active = true;
    if (c.setup != plain) {
      p.tool = toolFrame;
      p.um.frame.Pointer(ui::PointerEvent{ui::PointerPress, 5, 5});
      p.frame.Pointer(ui::PointerEvent{ui::PointerPress, 5, 5});
    }
    if (c.setup == frameTool) p.um.frame.Reset();
    p.paramsOpen = c.setup == paramsOpen;
    Key(p, c.key, [&] {
      if (c.textInput) ImGui::GetIO().WantTextInput = true;
    });
    EXPECT_EQ(p.runs, c.runs) << c.name;
    EXPECT_EQ(p.inspectNow, c.runs > 0) << c.name;
    EXPECT_EQ(p.paramsOpen, c.wantParams) << c.name;
    EXPECT_EQ(p.um.active, c.wantUserMask) << c.name;
    EXPECT_EQ(p.tool, c.wantTool) << c.name;
    EXPECT_EQ(p.um.frame.Points().size(), c.umPoints) << c.name;
    EXPECT_EQ(p.frame.Points().size(), c.framePoints) << c.name;
    const bool ended = c.key == GLFW_KEY_ESCAPE && c.setup != paramsOpen;
    EXPECT_EQ(app->hint, ended ? "" : "busy") << c.name;
  }
}

TEST_F(ColumnsTest, F1TogglesTheWindowUnlessADropDownIsOpenAndTheCloseButtonShutsIt) {
  CountingPanel& p = Make("teach");
  Key(p, GLFW_KEY_F1);
  ASSERT_TRUE(p.paramsOpen);
  ImGuiWindow* w = ImGui::FindWindowByName("##defect-params");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Pos.x, 356);
  EXPECT_EQ(w->Pos.y, 120);
  EXPECT_EQ(w->Size.x, 480);
  EXPECT_EQ(w->Size.y, 640);
  Key(p, GLFW_KEY_F1);
  EXPECT_FALSE(p.paramsOpen);

  auto popup = [] {
    ImGui::OpenPopup("list");
    if (ImGui::BeginPopup("list")) ImGui::EndPopup();
  };
  Key(p, GLFW_KEY_F1, popup);
  EXPECT_FALSE(p.paramsOpen);
  Frame(p);  // the list closes

  Key(p, GLFW_KEY_F1);
  ASSERT_TRUE(p.paramsOpen);
  // The close button: 18 px left of the caption's right end, 6 px below the top.
  Click(p, 356 + 480 - 3 - 18 + 8, 120 + 6 + 7);
  EXPECT_FALSE(p.paramsOpen);
  EXPECT_EQ(p.runs, 0);
}

TEST_F(ColumnsTest, TheWindowsRelearnButtonAndEdgeMarginEachStartOneRun) {
  CountingPanel& p = Make("teach");
  for (auto& set : p.inspectParams) set.EdgeMargin = 0;  // the scan stops where the margin leaves 0
  p.channel = 1;
  p.learned = {true, true, true};
  p.paramsOpen = true;
  Frame(p);
  auto scan = [&](float x, const std::function<bool()>& done) {
    for (float y = 150; y < 740; y += 3) {
      Click(p, x, y);
      if (done()) return y;
    }
    return -1.0f;
  };
  // The buttons sit at the body's left edge, below the notes and the k slider's label.
  const float relearnAt = scan(380, [&] { return p.runs > 0; });
  ASSERT_GT(relearnAt, 0);
  EXPECT_EQ(p.runs, 1);
  EXPECT_TRUE(p.relearn);
  EXPECT_TRUE(p.inspectNow);
  EXPECT_EQ(p.learned, (std::array<bool, 3>{true, true, true}));

  // Further right the k slider only stores its value; the edge margin's trackbar runs once.
  const int runs = p.runs;
  const double k = p.learnK;
  const float marginAt = scan(700, [&] { return p.inspectParams[1].EdgeMargin != 0; });
  ASSERT_GT(marginAt, relearnAt);
  EXPECT_NE(p.learnK, k);
  EXPECT_EQ(p.runs, runs + 1);
  EXPECT_EQ(p.inspectParams[1].BackgroundRadius, 2);  // the scan stopped at the margin
  for (const auto& set : p.inspectParams) EXPECT_EQ(set.EdgeMargin, p.inspectParams[1].EdgeMargin);
  EXPECT_EQ(p.learned, (std::array<bool, 3>{}));
  EXPECT_TRUE(p.paramsOpen);
}

TEST_F(ColumnsTest, TypingAHighLimitLeavesTheLowOneAndRunsOnceOnEnter) {
  CountingPanel& p = Make("teach");
  p.channel = 1;
  p.paramsOpen = true;
  const int m = materialOrder(p.focus.target)[0];  // the first section, in view
  inspect::MaterialParams& mp = p.inspectParams[1].Materials[static_cast<size_t>(m)];
  mp.Low = 100;
  mp.High = 180;
  Frame(p);
  ImGuiWindow* body = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("defect-params-body") != std::string_view::npos) body = w;
  ASSERT_NE(body, nullptr);
  const ImGuiID high = body->GetID(("##insp-high-" + std::to_string(m) + "-in").c_str());
  // The field is the right end of its line: hover down that column, a page of the scrolled body
  // at a time, until it is the one hovered.
  std::optional<ImVec2> at;
  for (float top = 0; top <= body->ScrollMax.y + body->Size.y && !at; top += body->Size.y * 0.5f) {
    ImGui::SetScrollY(body, top);
    Frame(p);
    for (float y = body->Pos.y; y < body->Pos.y + body->Size.y && !at; y += 3) {
      const ImVec2 pos(body->Pos.x + body->Size.x - ui::sc(40), y);
      ctx.MouseMove(pos.x, pos.y);
      Frame(p);
      if (ImGui::GetCurrentContext()->HoveredId == high) at = pos;
    }
  }
  ASSERT_TRUE(at);
  Click(p, at->x, at->y);
  ASSERT_EQ(p.runs, 0);
  for (const char* k : {"1", "2", "5"}) ctx.Type(k, [&] { Frame(p); });
  EXPECT_EQ(mp.Low, 100);
  EXPECT_EQ(p.runs, 0);
  Key(p, GLFW_KEY_ENTER);
  Frame(p);
  EXPECT_EQ(mp.Low, 100);
  EXPECT_EQ(mp.High, 125);
  EXPECT_EQ(p.runs, 1);
}

TEST_F(ColumnsTest, ChoosingGreenRaisesTheRevisionOnceAndRunsOnceEvenWhenAnotherSectionMarks) {
  for (bool otherMarks : {false, true}) {
    CountingPanel& p = Make("teach", MakeScene(100, 100), otherMarks ? std::make_shared<MarkingStudio>() : nullptr);
    // Where the drop-down sits: right below the section header.
    float y = 0;
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(340, 1000));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ui::Section(T("defect.section.channel"), "probe-header");
      y = ImGui::GetCursorScreenPos().y + ImGui::GetFrameHeight() / 2;
      ImGui::End();
    });
    Click(p, ui::labelWidth() + 20, y);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1) << otherMarks;
    ImGuiWindow* list = g.OpenPopupStack[0].Window;
    ASSERT_NE(list, nullptr);
    const float row = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    ctx.MouseMove(list->Pos.x + 10, list->Pos.y + ImGui::GetStyle().WindowPadding.y + row * 1.5f);
    Frame(p);
    ctx.MouseButton(0, true);
    Frame(p);
    ctx.MouseButton(0, false);
    const uint64_t rev = p.renderRev;
    const int runsBefore = p.runs;
    Frame(p);
    EXPECT_EQ(p.channel, 1) << otherMarks;
    EXPECT_EQ(p.renderRev, rev + 1) << otherMarks;
    EXPECT_EQ(p.runs, runsBefore + 1) << otherMarks;
  }
}

TEST_F(ColumnsTest, TheViewRepacksRightAfterARunAndRunsAfterARevisionChange) {
  struct Case {
    const char* name;
    uint64_t rendered;
    bool golden;
    int index;
    const char* kind;
    bool run;
    int views;
  } cases[] = {
      {"golden right after a run", 1, true, 1, "golden", false, 1},
      {"diff right after a run", 1, true, 2, "diff", false, 1},
      {"after a revision change", 0, true, 1, "golden", true, 0},
      {"without a golden image", 1, false, 1, "golden", true, 0},
      {"outside the list", 1, true, 3, "test", false, 0},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("teach");
    p.renderedRev = c.rendered;
    if (c.golden) p.golden = std::make_shared<core::GrayImage>(core::GrayImage{1, 1, {0}});
    EXPECT_EQ(p.chooseView(c.index), c.run) << c.name;
    EXPECT_EQ(p.viewKind, c.kind) << c.name;
    EXPECT_EQ(p.views, c.views) << c.name;
  }
}

TEST_F(ColumnsTest, TheAlignmentLineNamesTheStateAndTheReasonOfAFinishedAlignment) {
  struct Case {
    const char* name;
    bool flow, armed;
    bool outcome, usable;
    const char* err;
    statusMsg want;
  } cases[] = {
      {"no flow", false, false, false, false, "", {}},
      {"off", true, false, false, false, "", {"defect.align.off", "", true}},
      {"working", true, true, false, false, "", {"defect.align.working", "", false}},
      {"failed", true, true, true, false, "x", {"defect.align.failed", "Alignment error: x", true}},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.flow ? "teach" : "studio");
    if (c.flow) {
      app->align->modelLoaded(app->Scene);
      app->align->SetRois({{"A", 10, 10, 20, 20}, {"B", 60, 60, 20, 20}});
      if (c.armed) {
        ASSERT_TRUE(app->align->Arm());
      }
    }
    if (c.outcome) {
      auto out = std::make_shared<AlignOutcome>();
      out->Rev = app->align->Rev;
      out->Usable = c.usable;
      out->Err = c.err;
      p.alignData.alignOut = out;
    }
    const statusMsg got = p.alignStatusLine();
    EXPECT_EQ(got.key, c.want.key) << c.name;
    EXPECT_EQ(got.text, c.want.text) << c.name;
    EXPECT_EQ(got.err, c.want.err) << c.name;
  }
  EXPECT_EQ(T("defect.align.failed") + " " + T("defect.align.reason", "msg", "Alignment error: x"),
            "Alignment failed: detection is blocked; fix the ROIs or parameters on the Align page and retry. Reason: "
            "Alignment error: x");
}

TEST_F(ColumnsTest, TheDefectListIsCutAt500WithANote) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "No defects under this filter."}, {1, ""}, {500, ""}, {501, "Showing the largest 500 of 501."}};
  for (const auto& [n, want] : cases) EXPECT_EQ(defectListNote(n), want) << n;
}

TEST_F(ColumnsTest, TheRightColumnDrawsAHugeReportAndTheFilterButtonsSetThePolarity) {
  CountingPanel& p = Make("teach");
  auto rep = std::make_shared<inspect::Report>();
  rep->Defects.resize(100000);
  for (size_t i = 0; i < rep->Defects.size(); ++i) {
    rep->Defects[i].Material = inspect::Material::Metal;
    rep->Defects[i].Polarity = i % 3 ? inspect::Polarity::Bright : inspect::Polarity::Dark;
  }
  p.lastReport = rep;
  auto right = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(380, 1000));
    ImGui::Begin("right", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    p.DrawRight();
    ImGui::End();
  };
  for (int i = 0; i < 3; ++i) ctx.Frame(right);
  EXPECT_EQ(p.focusRows().size(), 100000u);
  p.focus.polarity = focusDark;
  ctx.Frame(right);
  EXPECT_EQ(p.focusRows().size(), 33334u);
}

}  // namespace
}  // namespace quev::app::defect
