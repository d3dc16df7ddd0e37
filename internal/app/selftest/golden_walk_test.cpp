// The golden board, user-mask and focus steps on the real pages of the demo sample, headless,
// with synchronous jobs: one clean chain from "flow-attach" to "defect-focus-reset", then faulty
// states built on what it left, each named by its check.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "access/login.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_board_access.hpp"
#include "app/selftest.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/golden_steps.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/temp_dir.hpp"
#include "golden/store.hpp"

namespace quev::app::selftest {
namespace {

namespace fs = std::filesystem;
namespace g = quev::golden;
using access_ = golden::detail::goldenBoardAccess;

// The catalogue's steps from "flow-attach" to "defect-focus-reset", after the load and the park.
std::vector<std::string> chainNames() {
  std::vector<std::string> v = {"load", "teach-legacy"};
  bool in = false;
  for (const catalogueRow& r : selftestCatalogue()) {
    if (r.name == "flow-attach") in = true;
    if (in) v.emplace_back(r.name);
    if (r.name == "defect-focus-reset") break;
  }
  return v;
}

class GoldenWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    startup::StartUp();
    out = std::make_unique<common::TempDir>("quev-golden-walk");
    app = NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Demo>()), "", "light", std::string(kTeach),
                 Jobs::Mode::Synchronous);
    frames = std::make_unique<headlessFrames>(*app);
    frames->Window().title = WindowTitle(std::string(kTeach));
    frames->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 90)};
    app->LoadModel(0);
  }
  static void TearDownTestSuite() {
    app.reset();
    frames.reset();
    out.reset();
    startup::StartUp();
  }
  void TearDown() override { startup::StartUp(); }

  // A fresh driver (its noted values start over) over the named catalogue steps, in catalogue order.
  static Selftest& Start(const std::set<std::string>& names) {
    app->selftest = NewSelftest(*app, out->path().string());
    Selftest& st = *app->selftest;
    std::erase_if(st.steps, [&](const selftestStep& s) { return !names.contains(s.name); });
    st.stdOut = &sink;
    return st;
  }
  static selftestStep& StepOf(Selftest& st, std::string_view name) {
    for (selftestStep& s : st.steps)
      if (s.name == name) return s;
    ADD_FAILURE() << "no step " << name;
    return st.steps.front();
  }
  static void Run() {
    for (int i = 0; i < 40000 && !app->selftest->finished; ++i) {
      frames->Frame();
      app->selftest->AfterRender();
    }
    ASSERT_TRUE(app->selftest->finished);
  }
  // The clean chain, once per test program; the fault rows start from what it left.
  static const nlohmann::json& Chain() {
    static const nlohmann::json results = [] {
      std::vector<std::string> names = chainNames();
      Selftest& st = Start({names.begin(), names.end()});
      EXPECT_EQ(st.steps.size(), names.size());
      const auto t0 = std::chrono::steady_clock::now();
      Run();
      std::cout << "golden chain " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
                << " s\n";
      EXPECT_EQ(st.errors, std::vector<std::string>{});
      return st.results;
    }();
    return results;
  }
  static golden::goldenBoard& Board() { return *golden::goldenBoardOf(app.get()); }
  static defect::DefectPanel& Page() { return *defect::defectPanelOf(app.get()); }

  static inline std::unique_ptr<common::TempDir> out;
  static inline std::unique_ptr<App> app;
  static inline std::unique_ptr<headlessFrames> frames;
  static inline std::ostringstream sink;
};

TEST_F(GoldenWalkTest, ChainPassesWithItsValues) {
  const nlohmann::json& r = Chain();
  ASSERT_TRUE(r.contains("defect-focus-reset"));
  EXPECT_GT(r["golden-attach"]["metalPx"].get<int64_t>(), 0);
  EXPECT_GT(r["golden-attach"]["srPx"].get<int64_t>(), 0);
  const std::string msg = r["golden-attach"]["message"];
  EXPECT_TRUE(msg == "golden.msg.auto" || msg == "golden.msg.fallback") << msg;
  EXPECT_GT(r["golden-padding"]["bandPx"].get<int64_t>(), 0);
  EXPECT_GT(r["golden-morph"]["before"].get<int64_t>(), r["golden-morph"]["after"].get<int64_t>());
  EXPECT_EQ(r["golden-undo"]["count"], r["golden-range"]["count"]);
  EXPECT_LT(r["golden-srinset"]["srPx"].get<int64_t>(), r["golden-srinset"]["before"].get<int64_t>());
  const fs::path dir = out->path() / "golden-board";
  EXPECT_EQ(r["golden-save"]["dir"], dir.string());
  auto stored = g::Load(dir);
  ASSERT_TRUE(stored) << stored.error().Message();
  EXPECT_EQ(stored->Metal->Count(), r["golden-save"]["count"].get<int64_t>());
  EXPECT_EQ(r["golden-load"]["count"], r["golden-save"]["count"]);
  EXPECT_EQ(Board().Dir().find(out->path().string()), std::string::npos) << "the override outlived the load";
  EXPECT_EQ(r["golden-inspect"]["edgeMargin"], 0);
  EXPECT_EQ(r["golden-e2e-good"]["defects"], 0);
  EXPECT_EQ(r["golden-e2e-defects"]["autoStrokes"], 10);
  EXPECT_GE(r["golden-e2e-defects"]["detected"].get<int64_t>(), 7);
  EXPECT_LE(r["golden-e2e-defects"]["extra"].get<int64_t>(), 6);
  EXPECT_EQ(r["defect-usermask-draw"]["regions"], 1);
  EXPECT_EQ(r["defect-usermask-draw"]["userSRPx"], 0);
  EXPECT_EQ(r["golden-user-sr-region"]["regions"], 2);
  EXPECT_EQ(r["golden-user-sr-region"]["userMetalPx"], r["defect-usermask-draw"]["userMetalPx"]);
  EXPECT_EQ(r["golden-user-clear"]["userMetalPx"], 0);
  EXPECT_EQ(r["golden-user-clear"]["userSRPx"], 0);
  EXPECT_LE(r["golden-user-sr-removes"]["defects"].get<int64_t>(), r["golden-user-sr-removes"]["base"].get<int64_t>() - 1);
  EXPECT_EQ(r["golden-user-restore"]["defects"], r["golden-user-restore"]["base"]);
  EXPECT_EQ(r["defect-focus-metal"]["tint"], true);
  EXPECT_EQ(r["defect-focus-dark"]["bright"].get<int64_t>() + r["defect-focus-dark"]["dark"].get<int64_t>(),
            r["defect-focus-dark"]["all"].get<int64_t>());
  EXPECT_EQ(r["defect-focus-reset"]["target"], 0);
  EXPECT_FALSE(app->align->Armed);
  // The capture folder's board is never touched.
  EXPECT_FALSE(fs::exists(fs::path(Board().Dir())));
}

}  // namespace
}  // namespace quev::app::selftest
