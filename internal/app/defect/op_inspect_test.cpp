// The operator inspection page: its one warning while blocked, the channel and run buttons, the
// verdict banner, the summary and the defect list, all through the inspection page.
#include "app/defect/op_inspect.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defect/board_fixture_test.hpp"
#include "app/stub_panel.hpp"
#include "app/text.hpp"
#include "ui/theme.hpp"

namespace quev::app::defect {
namespace {

using boardState = golden::detail::goldenBoardAccess;

// n defects, largest first: area 1000 - 10 i, centroid (2 i + 1, i + 3), every other one dark sr.
std::shared_ptr<inspect::Report> Report(int n) {
  auto r = std::make_shared<inspect::Report>();
  for (int i = 0; i < n; ++i) {
    inspect::Defect d;
    d.Area = 1000 - 10 * i;
    d.CentroidX = 2 * i + 1;
    d.CentroidY = i + 3;
    d.Material = i % 2 ? inspect::Material::Sr : inspect::Material::Metal;
    d.Polarity = i % 2 ? inspect::Polarity::Dark : inspect::Polarity::Bright;
    r->Defects.push_back(d);
  }
  r->FlaggedPixels = 345;
  return r;
}

class OpInspectTest : public testing::BoardPageTest {
 protected:
  void SetUp() override {
    BoardPageTest::SetUp();
    SetLang("en");
    op = std::make_unique<OpInspectPanel>(*app);
    goldenPage = std::make_unique<StubPanel>(*app, "golden", "tab.golden");
    alignPage = std::make_unique<StubPanel>(*app, "op-align", "tab.opAlign");
    app->allPanels = {alignPage.get(), goldenPage.get(), dp, op.get()};
    app->panels = {alignPage.get(), goldenPage.get(), op.get()};
    app->tab = 2;
  }

  std::string Left() {
    return Frame([&] { op->DrawLeft(); });
  }
  std::string Right() {
    return Frame([&] { op->DrawRight(); }, {380, 1000}, {400, 0});
  }
  std::optional<ImVec2> LocateLeft(const std::string& id) {
    return Locate([&] { op->DrawLeft(); }, id);
  }
  void ClickLeft(ImVec2 at) {
    Click(at, [&] { op->DrawLeft(); });
  }
  // The board ready with nothing to inspect.
  void EmptyBoard() {
    auto d = std::make_shared<golden::goldenDerived>(*boardState::derived(*board));
    d->metalPx = d->srPx = 0;
    boardState::derived(*board) = d;
  }

  std::unique_ptr<OpInspectPanel> op;
  std::unique_ptr<StubPanel> goldenPage, alignPage;
};

TEST_F(OpInspectTest, ABlockedInspectionShowsExactlyOneWarningAndItsButton) {
  const std::string align = "Alignment is not confirmed yet, so inspection is disabled. Confirm the alignment on the "
                            "Align page first.";
  const std::string busy = "The golden board is still being built.";
  const std::string empty = "The inspection area of the golden board is empty";
  enum Board { building, ready, readyEmpty };
  struct Case {
    const char* name;
    alignState st;
    Board b;
    std::string want;
    const char* button;
    const char* page;
  } cases[] = {
      {"alignment off, board building", alignOff, building, align, "##btn-op-toalign", "op-align"},
      {"alignment working, board ready", alignWorking, ready, align, "##btn-op-toalign", "op-align"},
      {"alignment failed, board empty", alignFailed, readyEmpty, align, "##btn-op-toalign", "op-align"},
      {"usable, board building", alignDone, building, busy, "##btn-op-togolden", "golden"},
      {"usable, board empty", alignDone, readyEmpty, empty, "##btn-op-togolden", "golden"},
  };
  const auto derived = boardState::derived(*board);
  for (const Case& c : cases) {
    boardState::derived(*board) = derived;
    if (c.b == building) boardState::derived(*board).reset();
    if (c.b == readyEmpty) EmptyBoard();
    Align(c.st);
    ASSERT_TRUE(dp->InspectBlocked()) << c.name;
    const std::string shown = Left();
    for (const std::string& w : {align, busy, empty})
      EXPECT_EQ(shown.find(w) != std::string::npos, w == c.want) << c.name << ": " << w;
    EXPECT_FALSE(LocateLeft("##btn-op-run")) << c.name;
    app->tab = 2;
    const auto at = LocateLeft(c.button);
    ASSERT_TRUE(at) << c.name;
    ClickLeft(*at);
    ASSERT_NE(app->ActivePanel(), nullptr);
    EXPECT_EQ(app->ActivePanel()->ID(), c.page) << c.name;
    app->tab = 2;
  }
}

TEST_F(OpInspectTest, SummaryBannerAndNotesOfTheLastReport) {
  Align(alignDone);
  ASSERT_FALSE(dp->InspectBlocked());
  EXPECT_NE(Left().find("Press \"Inspect\" to start."), std::string::npos);
  EXPECT_EQ(Right(), "") << "nothing without a report";

  dp->lastReport = Report(20);
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(op->summaryRows(*dp), (Rows{{"Defects", "20"}, {"Flagged pixels", "345"}, {"Align time", "Elapsed 12.3 ms"}}));
  auto o = std::make_shared<AlignOutcome>(*dp->alignData.alignOut);
  o->ElapsedMs = std::numeric_limits<double>::quiet_NaN();
  dp->alignData.alignOut = o;
  EXPECT_EQ(op->summaryRows(*dp).back().second, "Elapsed — ms");
  const std::string shown = Left();
  EXPECT_NE(shown.find("Only the aligned picture is inspected"), std::string::npos);
  EXPECT_NE(shown.find("The golden board is not saved yet"), std::string::npos) << "a fresh build is unsaved";
  EXPECT_EQ(shown.find("Press"), std::string::npos);
  boardState::confirmed(*board) = true;
  EXPECT_EQ(Left().find("The golden board is not saved yet"), std::string::npos);

  // The banner fills the column's width, 64 px high at u = 1, in the theme's verdict colour.
  for (int n : {0, 3}) {
    dp->lastReport = Report(n);
    Left();
    const ImVec4 c = n == 0 ? ui::themePalette.textOK : ui::themePalette.textErr;
    const ImU32 fill = ui::rgba(unsigned(c.x * 255 + 0.5f), unsigned(c.y * 255 + 0.5f), unsigned(c.z * 255 + 0.5f));
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int l = 0; l < last->CmdListsCount; ++l)
      for (const ImDrawVert& v : last->CmdLists[l]->VtxBuffer)
        if (v.col == fill) {
          x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
          y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        }
    const float pad = ImGui::GetStyle().WindowPadding.x;
    EXPECT_FLOAT_EQ(x1 - x0, 340 - 2 * pad) << n;
    EXPECT_FLOAT_EQ(y1 - y0, 64) << n;
  }
  EXPECT_EQ(Right().find("No defects detected."), std::string::npos) << "three defects";
  dp->lastReport = Report(0);
  EXPECT_NE(Right().find("No defects detected."), std::string::npos);
}

TEST_F(OpInspectTest, TheListShowsTwelveRowsAndARowClickZoomsOnItsDefect) {
  Align(alignDone);
  dp->lastReport = Report(20);
  op->selected = 15;  // stale: matches no row
  const std::string shown = Right();
  EXPECT_NE(shown.find("Largest defects"), std::string::npos);
  EXPECT_NE(shown.find("890"), std::string::npos) << "row 12";
  EXPECT_EQ(shown.find("880"), std::string::npos) << "no row 13";
  for (const char* cell : {"metal", "sr", "Bright", "Dark"}) EXPECT_NE(shown.find(cell), std::string::npos) << cell;

  // Row 12 (index 11: sr, dark) in the table's scope.
  auto right = [&] { op->DrawRight(); };
  std::optional<ImVec2> row;
  for (const char* fit : {"s", "f"}) {
    ImGuiID id = 0;
    Frame([&] {
      op->DrawRight();
      ImGui::PushOverrideID(ImGui::GetID((std::string("##dt-op-defects-en") + fit).c_str()));
      id = ImGui::GetID("sr##row11");
      ImGui::PopID();
    }, {380, 1000}, {400, 0});
    for (float y = 1; y < 400 && !row; y += 2) {
      ctx.MouseMove(420, y);
      Frame(right, {380, 1000}, {400, 0});
      if (ImGui::GetCurrentContext()->HoveredId == id) row = ImVec2(420, y);
    }
  }
  ASSERT_TRUE(row);
  Click(*row, right, {380, 1000}, {400, 0});
  EXPECT_EQ(op->selected, 11);
  EXPECT_FLOAT_EQ(app->Viewer->Zoom(), 6);
  // The next draw centres the canvas on the 12th defect's centroid (23, 14).
  app->Viewer->SetImage(64, 48, ui::RGBABuffer(64 * 48 * 4, 0));
  app->Viewer->ZoomOn(23, 14, 6);
  Frame([&] { app->Viewer->Draw({}, {}); }, {400, 300});
  const auto c = app->Viewer->Canvas();
  EXPECT_FLOAT_EQ(app->Viewer->Pan().x, c.Size.x / 2 - 23 * 6);
  EXPECT_FLOAT_EQ(app->Viewer->Pan().y, c.Size.y / 2 - 14 * 6);
}

TEST_F(OpInspectTest, ThePressedChannelOnlyClearsTheSelectionAnotherStartsARun) {
  Align(alignDone);
  dp->lastReport = Report(2);
  struct Case {
    int ch;
    uint64_t revStep;
    int runStep;
  } cases[] = {{0, 0, 0}, {2, 1, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    op->selected = 1;
    const uint64_t rev = dp->renderRev;
    const int runs = dp->runs;
    const auto at = LocateLeft("##tool-op-ch-" + std::to_string(c.ch));
    ASSERT_TRUE(at) << c.ch;
    ClickLeft(*at);
    EXPECT_EQ(op->selected, -1) << c.ch;
    EXPECT_EQ(dp->channel, c.ch == 0 ? 0 : 2);
    EXPECT_EQ(dp->renderRev, rev + c.revStep) << c.ch;
    EXPECT_EQ(dp->runs, runs + c.runStep) << c.ch;
  }
  const int runs = dp->runs;
  const auto run = LocateLeft("##btn-op-run");
  ASSERT_TRUE(run);
  ClickLeft(*run);
  EXPECT_TRUE(dp->inspectNow);
  EXPECT_EQ(dp->runs, runs + 1);
}

TEST_F(OpInspectTest, WithoutTheInspectionPageOnlyTheWarningIsLeft) {
  op->Activate();
  EXPECT_TRUE(dp->active) << "activation reaches the inspection page";
  op->Deactivate();
  EXPECT_FALSE(dp->active);
  app->allPanels = {alignPage.get(), goldenPage.get(), op.get()};
  op->Activate();
  EXPECT_TRUE(op->active);
  EXPECT_EQ(Left(), "Inspection\nThe defect panel is not available.") << "the title and the warning only";
  EXPECT_EQ(Right(), "");
  EXPECT_EQ(op->Hover(3, 3), "");
  op->selected = 4;
  op->LightChanged();
  EXPECT_EQ(op->selected, -1);
}

}  // namespace
}  // namespace quev::app::defect
