// The registered pages in both profiles and roles, and the shared alignment and golden state.
#include "app/startup/startup.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_board_access.hpp"
#include "app/text.hpp"

namespace quev::app {
namespace {

using boardState = golden::detail::goldenBoardAccess;

using testing::SampleMachine;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startup::StartUp();
    SetLang("en");
  }
  void TearDown() override { SetLang("zh"); }

  std::unique_ptr<App> Make(const std::string& profile) {
    return NewApp(config::Default(SampleMachine()), "", "light", profile, Jobs::Mode::Synchronous);
  }
  static std::vector<std::string> Ids(const std::vector<Panel*>& pages) {
    std::vector<std::string> ids;
    for (Panel* p : pages) ids.push_back(p->ID() + (p->Title() == "Defect Synthesis" ? " (studio)" : ""));
    return ids;
  }
};

TEST_F(StartUpTest, RegistrySortsStablyByOrder) {
  auto a = Make("teach");
  std::vector<std::string> sorted;
  for (const panelCtor& c : panelRegistry()) {
    auto page = c.make(*a);
    sorted.push_back(page->ID() + (c.allows("studio") ? " (studio)" : ""));
  }
  EXPECT_EQ(sorted, (std::vector<std::string>{"light (studio)", "roi", "op-align", "defect (studio)", "align", "golden",
                                               "defect", "op-inspect"}));
}

TEST_F(StartUpTest, EachRoleSeesItsPagesInEachProfile) {
  struct Case {
    const char* profile;
    access::Role role;
    std::vector<std::string> want;
  } cases[] = {
      {"teach", access::Role::Admin, {"roi", "align", "golden", "defect"}},
      {"teach", access::Role::Operator, {"op-align", "golden", "op-inspect"}},
      {"teach", access::Role::None, {}},
      {"studio", access::Role::Admin, {"light", "defect (studio)"}},
      {"studio", access::Role::Operator, {}},
      {"studio", access::Role::None, {}},
  };
  for (const auto& c : cases) {
    auto a = Make(c.profile);
    a->SetRole(c.role);
    EXPECT_EQ(Ids(a->panels), c.want) << c.profile << " " << static_cast<int>(c.role);
  }
  auto a = Make("teach");
  EXPECT_FALSE(a->ShowPage("op-align"));
  EXPECT_EQ(a->ActivePanel()->ID(), "roi");
  EXPECT_TRUE(a->ShowPage("defect"));
}

TEST_F(StartUpTest, PagesKeepTheirTitlesAndExtensions) {
  auto a = Make("teach");
  struct Case {
    const char* id;
    const char* title;
    bool palette, hides, ticks;
  } cases[] = {
      {"align", "Align bench", true, false, false},  {"roi", "Align", false, true, true},
      {"golden", "Golden Board", false, true, false},  {"defect", "Defect Detection", true, false, true},
      {"op-inspect", "Inspect", false, true, false}, {"op-align", "Align", false, true, true},
  };
  for (const auto& c : cases) {
    Panel* p = a->panelByID(c.id);
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_EQ(p->Title(), c.title);
    EXPECT_EQ(dynamic_cast<PaletteHost*>(p) != nullptr, c.palette) << c.id;
    EXPECT_EQ(dynamic_cast<PaletteHider*>(p) != nullptr, c.hides) << c.id;
    EXPECT_EQ(dynamic_cast<Ticker*>(p) != nullptr, c.ticks) << c.id;
  }
  auto* defect = dynamic_cast<defect::DefectPanel*>(a->panelByID("defect"));
  ASSERT_NE(defect, nullptr);
  EXPECT_EQ(defect->mode, defect::defectModeInspect);
  EXPECT_NE(dynamic_cast<DialogPanel*>(defect), nullptr);
  EXPECT_NE(dynamic_cast<SubTabPanel*>(defect), nullptr);
  EXPECT_NE(dynamic_cast<Closer*>(defect), nullptr);
  EXPECT_EQ(T("palette.unsupported"), "Not supported on this page");  // the palette's table is merged
  SetLang("ko");
  EXPECT_EQ(a->panelByID("align")->Title(), "정렬 시험대");
  EXPECT_EQ(a->panelByID("golden")->Title(), "골든 보드");
  SetLang("zh");
  EXPECT_EQ(a->panelByID("golden")->Title(), "金板");
}

TEST_F(StartUpTest, TeachLoadResetsTheAlignmentAndBuildsTheGoldenBoard) {
  auto a = Make("teach");
  ASSERT_TRUE(a->align);
  ASSERT_TRUE(a->golden);
  EXPECT_EQ(a->align->Rev, 0);
  EXPECT_EQ(a->align->Scale, 2);
  auto* board = dynamic_cast<golden::goldenBoard*>(a->golden.get());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Channel(), core::CameraRed);
  EXPECT_EQ(board->Range(), (golden::grayRange{128, 255, false}));
  EXPECT_EQ((golden::grayRange{boardState::appLo(*board), boardState::appHi(*board), boardState::appOut(*board)}),
            (golden::grayRange{128, 255, false}));
  EXPECT_EQ(board->Padding(), 4);
  EXPECT_EQ(board->SRInset(), 4);
  EXPECT_EQ(board->View(), (golden::goldenView{{255, 0, 255}, 50, true, true, false}));
  EXPECT_EQ(boardState::gen(*board), 0u);

  a->align->Armed = true;
  a->align->Scale = 4;
  a->LoadModel(0);
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i)
    for (const auto& t : a->Jobs.Poll()) keys.push_back(t.Key);
  // The shown alignment-box page packs its design view and asks the defect page for its first
  // capture, and the first build's derived set asks for a run on the new board data.
  EXPECT_EQ(keys, (std::vector<std::string>{"load", "golden", "flow-view", "defect", "defect"}));
  ASSERT_TRUE(a->Scene);
  EXPECT_EQ(a->align->Rev, 1);
  EXPECT_EQ(a->align->scene, a->Scene);
  EXPECT_EQ(a->align->Rois, a->Scene->MachineRois);
  EXPECT_FALSE(a->Scene->MachineRois.empty());
  EXPECT_FALSE(a->align->Armed);
  EXPECT_EQ(a->align->Scale, 2);
  EXPECT_EQ(boardState::gen(*board), 1u);
  EXPECT_EQ(boardState::rev(*board), 2u);  // the load, then the first build's derived set
  EXPECT_EQ(boardState::scene(*board), a->Scene);
  EXPECT_TRUE(boardState::queue(*board).empty());
  EXPECT_FALSE(boardState::running(*board));

  // A product variation tells the board, not the alignment.
  core::ProductOptions opts = a->Scene->Product;
  opts.Seed += 1;
  a->ApplyProduct(opts);
  keys.clear();
  for (int i = 0; i < 3; ++i)
    for (const auto& t : a->Jobs.Poll()) keys.push_back(t.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"product", "golden", "defect"}));
  EXPECT_EQ(boardState::gen(*board), 2u);
  EXPECT_EQ(a->align->Rev, 1);
}

TEST_F(StartUpTest, TheFirstTeachSetOfAStudioRunMeetsTheLoadedScene) {
  auto a = Make("studio");
  EXPECT_FALSE(a->align);
  EXPECT_FALSE(a->golden);
  a->LoadModel(0);
  a->Jobs.Poll();
  ASSERT_TRUE(a->Scene);
  ASSERT_TRUE(a->SwitchProfile("teach"));
  ASSERT_TRUE(a->align);
  EXPECT_EQ(a->align->Rev, 1);
  EXPECT_EQ(a->align->scene, a->Scene);
  std::vector<std::string> keys;
  for (const auto& t : a->Jobs.Poll()) keys.push_back(t.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"golden", "flow-view", "defect", "defect"}));
}

}  // namespace
}  // namespace quev::app
