// The golden page: pointer gestures into board requests, its controls in a headless frame, the
// hover text, the next button and Ctrl+Z.
#include "app/golden/golden_panel.hpp"

#include <GLFW/glfw3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/golden/golden_fixture_test.hpp"
#include "app/golden/golden_texts.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/sliders.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::golden::testing {
namespace {

using ui::PointerEvent;

class GoldenPageTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    MergeTexts();
    look_.emplace();
    ui::sliderEditing.clear();
    page = newGoldenPanel(*app);
    opInspect = std::make_unique<StubPanel>(*app, "op-inspect", "tab.opInspect");
    app->allPanels = {page.get(), defect.get(), opInspect.get()};
    app->panels = app->allPanels;
    app->tab = 0;
  }
  void TearDown() override {
    look_.reset();
    ui::sliderEditing.clear();
    ui::tableWidths.clear();
    BoardTest::TearDown();
  }

  // The board with every operation it starts recorded; the first build is not.
  goldenBoard& Recording() {
    goldenBoard& b = Make();
    boardState::work(b) = [this, real = boardState::work(b)](const goldenInput& in) {
      ops.push_back(in.op);
      return real(in);
    };
    return b;
  }
  // The operations started since the last call, with those still waiting.
  std::vector<goldenOp> Taken() {
    std::vector<goldenOp> out = std::move(ops);
    ops.clear();
    if (goldenBoard* b = goldenBoardOf(app.get()))
      for (const goldenOp& op : boardState::queue(*b)) out.push_back(op);
    Settle();
    return out;
  }

  // One frame: the viewer (hovered or not) beside the left column.
  void Frame(bool hovered = false) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(400, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("centre", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ui::viewerInput in;
      in.hovered = hovered;
      in.mouse = ImVec2(600, 150);
      app->Viewer->Inject(in);
      app->Viewer->Draw({}, {});
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kW, kH));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      page->DrawLeft();
      if (!lookFor.empty()) wanted = ImGui::GetID(lookFor.c_str());
      ImGui::End();
    });
  }
  // A point over the widget with that library identifier, found by moving the pointer over
  // the column in 3 px rows at a few columns.
  std::optional<ImVec2> Locate(const std::string& id) {
    lookFor = id;
    std::optional<ImVec2> at;
    for (float x = 12; x < kW && !at; x += 40)
      for (float y = 1; y < kH && !at; y += 3) {
        ctx.MouseMove(x, y);
        Frame();
        if (wanted != 0 && ImGui::GetCurrentContext()->HoveredId == wanted) at = ImVec2(x, y);
      }
    lookFor.clear();
    ctx.MouseMove(-100, -100);
    Frame();
    return at;
  }
  void Click(ImVec2 at) {
    ctx.Click(at.x, at.y, [&] { Frame(); });
  }
  // The text into the field in one frame, then Enter.
  void Type(ImVec2 field, const char* text) {
    Click(field);
    ctx.Type(text, [&] { Frame(); });
    ctx.Press(GLFW_KEY_ENTER, [&] { Frame(); });
  }

  static constexpr float kW = 340, kH = 1400;
  ui::HeadlessContext ctx{800, kH};
  std::unique_ptr<GoldenPanel> page;
  std::unique_ptr<StubPanel> opInspect;
  std::vector<goldenOp> ops;
  std::string lookFor;
  ImGuiID wanted = 0;

 private:
  std::optional<ui::test::TestLook> look_;
};

TEST_F(GoldenPageTest, PointerGesturesBecomeOneRequestEach) {
  goldenBoard& b = Recording();
  for (int k = 0; k <= 3; ++k)
    EXPECT_FALSE(page->Pointer({static_cast<ui::PointerKind>(k), 10, 10})) << "the pointer tool takes nothing";

  page->setTool(goldenToolAdd);
  page->minGV = 200;
  page->Pointer({ui::PointerPress, 10, 10});
  page->Pointer({ui::PointerDrag, 30, 11});
  page->Pointer({ui::PointerRelease, 30, 11});
  EXPECT_TRUE(Taken().empty()) << "1 px high adds nothing";

  EXPECT_TRUE(page->Pointer({ui::PointerPress, 10, 10}));
  EXPECT_FALSE(app->Viewer->DoubleClickFit()) << "off while the frame is dragged";
  page->Pointer({ui::PointerDrag, 30, 30});
  page->Pointer({ui::PointerRelease, 30, 30});
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  auto taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, goldenOpAddShape);
  EXPECT_EQ(taken[0].shape, Rect(10, 10, 30, 30));
  EXPECT_EQ(taken[0].minGV, 200);

  page->setShape(ui::FramePolygon);
  page->Pointer({ui::PointerPress, 10, 10});
  page->Pointer({ui::PointerPress, 30, 10});
  EXPECT_FALSE(app->Viewer->DoubleClickFit()) << "off while points are held";
  page->Pointer({ui::PointerRightClick, 30, 10});
  EXPECT_TRUE(Taken().empty()) << "two points make no polygon";
  page->Pointer({ui::PointerPress, 20, 30});
  page->Pointer({ui::PointerRightClick, 20, 30});
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].shape.Kind, quev::golden::ShapeKind::Polygon);
  EXPECT_EQ(taken[0].shape.Points.size(), 3u);

  page->setTool(goldenToolErase);
  EXPECT_EQ(page->frame.Kind(), ui::FramePolygon) << "the shape survives a tool change";
  page->setShape(ui::FrameEllipse);
  page->Pointer({ui::PointerPress, 5, 5});
  page->Pointer({ui::PointerDrag, 15, 25});
  page->Pointer({ui::PointerRelease, 15, 25});
  taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, goldenOpEraseShape);
  EXPECT_EQ(taken[0].shape, (quev::golden::Shape{quev::golden::ShapeKind::Ellipse, {5, 5}, {15, 25}, {}}));

  // A model load returns to the pointer tool; without a board nothing is taken.
  page->ModelLoaded();
  EXPECT_EQ(page->tool, goldenToolPointer);
  page->setTool(goldenToolAdd);
  app->golden.reset();
  EXPECT_FALSE(page->Pointer({ui::PointerPress, 10, 10}));
  (void)b;
}

TEST_F(GoldenPageTest, HoverNamesTheMaskUnderThePixel) {
  goldenBoard& b = Make();
  auto src = std::make_shared<core::GrayImage>(*b.Source());
  src->Data[24 * 64 + 30] = 137;
  src->Data[17 * 64 + 21] = 20;
  boardState::src(b) = src;
  SetLang("en");
  struct {
    int x, y;
    const char* want;
  } cases[] = {
      {30, 24, "GV 137  inspected area"},
      {21, 17, "GV 20  padding band"},
      {-1, 5, ""},
      {64, 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(page->Hover(c.x, c.y), c.want) << c.x << "," << c.y;
  EXPECT_EQ(page->hx, 64.5);
  EXPECT_EQ(page->hy, 5.5);
}

TEST_F(GoldenPageTest, DesignShiftIsShownInFullResolutionPixels) {
  goldenBoard& b = Make();
  SetLang("en");
  auto geo = std::make_shared<goldenGeometry>(*b.Geometry());
  geo->registered = true;
  geo->fit = {3, -2, 0, 1};
  boardState::geo(b) = geo;
  const auto rows = page->statRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Metal inspection px", std::to_string(b.Derived()->metalPx)}));
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Design shift", "6.0, -4.0 px  0.00°"}));
  geo->registered = false;
  EXPECT_EQ(page->statRows().size(), 3u);
}

TEST_F(GoldenPageTest, LowAboveHighMovesHighAlongInOneRequest) {
  goldenBoard& b = Recording();
  b.SetRange(100, 150, false);
  Settle();
  Taken();
  const auto low = Locate("##golden-lo-in");
  ASSERT_TRUE(low);
  Type(*low, "200");
  EXPECT_EQ(b.Range(), (grayRange{200, 200, false}));
  const auto taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, goldenOpRange);
  EXPECT_EQ(std::tuple(taken[0].lo, taken[0].hi, taken[0].out), std::tuple(200, 200, false));
}

TEST_F(GoldenPageTest, DisplayControlsSendAViewOnlyOnAChange) {
  goldenBoard& b = Recording();
  const auto opacity = Locate("##golden-opacity-in");
  ASSERT_TRUE(opacity);
  Type(*opacity, "50");
  EXPECT_TRUE(Taken().empty()) << "opacity 50 to 50";
  const auto cyan = Locate("##tool-golden-color-cyan");
  ASSERT_TRUE(cyan);
  Click(*cyan);
  EXPECT_EQ(b.View().Color, (Rgb{0, 255, 255}));
  const auto taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, goldenOpView);
}

TEST_F(GoldenPageTest, NextLeadsOperatorsToInspectAndAdministratorsToDefect) {
  goldenBoard& b = Make();
  auto derived = boardState::derived(b);
  boardState::derived(b).reset();
  EXPECT_FALSE(Locate("##btn-golden-next")) << "absent until the board is ready";
  boardState::derived(b) = derived;
  ASSERT_TRUE(b.Ready());
  for (bool op : {true, false}) {
    app->panels = op ? app->allPanels : std::vector<Panel*>{page.get(), defect.get()};
    app->tab = 0;
    const auto next = Locate("##btn-golden-next");
    ASSERT_TRUE(next) << op;
    Click(*next);
    ASSERT_NE(app->ActivePanel(), nullptr);
    EXPECT_EQ(app->ActivePanel()->ID(), op ? "op-inspect" : "defect");
  }
}

TEST_F(GoldenPageTest, CtrlZUndoesOnlyOverTheViewer) {
  goldenBoard& b = Recording();
  b.AddShape(Rect(2, 2, 12, 12), 0);
  Settle();
  ASSERT_TRUE(b.CanUndo());
  Taken();
  auto ctrlZ = [&](bool hovered) {
    Frame(hovered);
    ctx.Mods(true, false);
    ctx.Key(GLFW_KEY_Z, true);
    Frame(hovered);
    ctx.Key(GLFW_KEY_Z, false);
    ctx.Mods(false, false);
    Frame(hovered);
  };
  ctrlZ(false);
  EXPECT_TRUE(Taken().empty());
  ctrlZ(true);
  const auto taken = Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, goldenOpUndo);
  ctrlZ(true);
  EXPECT_TRUE(Taken().empty()) << "an empty history is declined";
}

// What one frame of the column shows, as text.
std::string Shown(ui::HeadlessContext& ctx, const char* window, const std::function<void()>& column) {
  std::string shown;
  ctx.Frame([&] {
    ImGui::Begin(window);
    ImGui::LogToBuffer();
    column();
    shown = ImGui::GetCurrentContext()->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
  });
  return shown;
}

TEST_F(GoldenPageTest, TheStatusKeepsItsTallestHeightSoTheSectionsBelowStayPut) {
  goldenBoard& b = Make();
  struct State {
    const char* name;
    bool running, confirmed;
    const char* key;
    bool err;
  } states[] = {
      {"drawn, no message", false, false, "", false},
      {"working", true, false, "", false},
      {"generated by fallback", false, false, "golden.msg.fallback", false},
      {"confirmed", false, true, "golden.msg.saved", false},
      {"an error", false, false, "golden.msg.error", true},
  };
  for (const char* lang : {"zh", "en", "ko"}) {
    SetLang(lang);
    std::optional<float> first;
    for (const State& st : states) {
      SCOPED_TRACE(std::string(lang) + ": " + st.name);
      boardState::running(b) = st.running;
      boardState::confirmed(b) = st.confirmed;
      boardState::msgKey(b) = st.key;
      boardState::msgText(b) = "tiff: not a TIFF file";
      boardState::msgErr(b) = st.err;
      float below = 0;
      // A narrow column, where every message wraps; the window's first frame has no width yet.
      for (int frame = 0; frame < 2; ++frame) ctx.Frame([&] {
        ImGui::SetNextWindowSize(ImVec2(180, 600));
        ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        page->goldenStatus();
        below = ImGui::GetCursorPosY();
        ImGui::End();
      });
      if (!first) first = below;
      EXPECT_EQ(below, *first);
    }
  }
  boardState::running(b) = false;
}

TEST_F(GoldenPageTest, ColumnsShowTheStatusAndStatisticsInEveryLanguageAndTheme) {
  for (bool withBoard : {false, true}) {
    if (withBoard) Make();
    page->setTool(goldenToolAdd);
    page->setShape(ui::FramePolygon);
    for (const char* theme : {"light", "dark"})
      for (const char* lang : {"zh", "en", "ko"}) {
        SCOPED_TRACE(std::string(withBoard ? "board " : "no board ") + theme + " " + lang);
        ui::ApplyTheme(theme);
        SetLang(lang);
        const std::string left = Shown(ctx, "left", [&] { page->DrawLeft(); });
        const std::string right = Shown(ctx, "right", [&] { page->DrawRight(); });
        EXPECT_NE(left.find(T("golden.title")), std::string::npos);
        EXPECT_NE(right.find(T("golden.help.1")), std::string::npos);
        const std::string status = T("golden.status.unsaved"), metal = T("golden.stat.metal");
        if (!withBoard) {
          EXPECT_EQ(left.find(status), std::string::npos);
          EXPECT_EQ(right.find(metal), std::string::npos);
          continue;
        }
        // A board built from the design: not saved yet, and where its mask came from.
        const goldenBoard& b = *goldenBoardOf(app.get());
        EXPECT_NE(left.find(status), std::string::npos);
        ASSERT_FALSE(b.Message().key.empty());
        EXPECT_NE(left.find(T(b.Message().key, "dir", b.Dir(), "msg", b.Message().text)), std::string::npos);
        for (const auto& [label, value] : page->statRows()) {
          EXPECT_NE(right.find(label), std::string::npos) << label;
          EXPECT_NE(right.find(value), std::string::npos) << value;
        }
        EXPECT_NE(right.find(std::to_string(b.Derived()->metalPx)), std::string::npos);
        EXPECT_NE(right.find(T("golden.stat.notRegistered")), std::string::npos);
      }
  }
  EXPECT_EQ(Taken().size(), 0u) << "drawing alone requests nothing";
}

}  // namespace
}  // namespace quev::app::golden::testing
