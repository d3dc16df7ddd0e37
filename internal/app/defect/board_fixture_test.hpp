// A teach application with a real golden board on a small layered model, an inspection page
// that counts its runs, an alignment that can be made usable or not, and a headless context
// whose frames can report the texts they showed.
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/capture_dir.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_fixture_test.hpp"
#include "app/golden/golden_texts.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/tables.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::defect::testing {

class BoardPageTest : public DefectTest {
 protected:
  void SetUp() override {
    DefectTest::SetUp();
    golden::MergeTexts();
    capturesEnv.emplace(kCapturesEnv, captures.path().string());
    look_.emplace();
    ImGui::GetStyle().AntiAliasedLines = false;
    dp = &Make("teach", golden::testing::Pcb());
    app->golden = golden::newGoldenBoard(*app);
    app->golden->modelLoaded(app->Scene);
    Settle();
    board = golden::goldenBoardOf(app.get());
    app->align->modelLoaded(app->Scene);
    app->align->SetRois({{"A", 4, 4, 16, 16}, {"B", 40, 28, 16, 16}});
  }
  void TearDown() override {
    look_.reset();
    ui::tableWidths.clear();
    DefectTest::TearDown();
    ::unsetenv(kCapturesEnv);
  }

  // Polls until no job is left.
  void Settle() {
    for (int i = 0; i < 100 && app->Jobs.AnyBusy(); ++i) app->Jobs.Poll();
  }

  // The alignment armed and its last outcome usable or not; off disarms it.
  void Align(alignState st) {
    dp->alignData.alignOut.reset();
    app->align->Disarm();
    if (st == alignOff) return;
    ASSERT_TRUE(app->align->Arm());
    if (st == alignWorking) return;
    auto o = std::make_shared<AlignOutcome>();
    o->Rev = app->align->Rev;
    o->Usable = st == alignDone;
    o->GoldenRev = board->AlignRev();
    o->ElapsedMs = 12.3;
    dp->alignData.alignOut = o;
  }

  // One frame of body in a window of the size at (x, y); returns the texts it showed.
  std::string Frame(const std::function<void()>& body, ImVec2 size = {340, 1000}, ImVec2 at = {0, 0}) {
    std::string shown;
    last = ctx.Frame([&] {
      ImGui::SetNextWindowPos(at);
      ImGui::SetNextWindowSize(size);
      ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::LogToBuffer();
      body();
      shown = ImGui::GetCurrentContext()->LogBuffer.c_str();
      ImGui::LogFinish();
      ImGui::End();
    });
    return shown;
  }

  // A point over the widget with that library identifier in the body's window, found by moving
  // the pointer over the window in 3 px rows at a few columns; none when it is not there.
  std::optional<ImVec2> Locate(const std::function<void()>& body, const std::string& id, ImVec2 size = {340, 1000}) {
    ImGuiID wanted = 0;
    auto frame = [&] {
      Frame([&] {
        body();
        wanted = ImGui::GetID(id.c_str());
      }, size);
    };
    for (float x = 12; x < size.x; x += 40)
      for (float y = 1; y < size.y; y += 3) {
        ctx.MouseMove(x, y);
        frame();
        if (ImGui::GetCurrentContext()->HoveredId == wanted) {
          ctx.MouseMove(-100, -100);
          frame();
          return ImVec2(x, y);
        }
      }
    ctx.MouseMove(-100, -100);
    return std::nullopt;
  }

  // Press and release at the point: three frames of the body in its window.
  void Click(ImVec2 at, const std::function<void()>& body, ImVec2 size = {340, 1000}, ImVec2 window = {0, 0}) {
    ctx.Click(at.x, at.y, [&] { Frame(body, size, window); });
  }

  common::TempDir captures{"quev-board-page"};
  std::optional<common::ScopedEnv> capturesEnv;
  ui::HeadlessContext ctx{1600, 1000};
  CountingPanel* dp = nullptr;
  golden::goldenBoard* board = nullptr;
  ImDrawData* last = nullptr;

 private:
  std::optional<ui::test::TestLook> look_;
};

}  // namespace quev::app::defect::testing
