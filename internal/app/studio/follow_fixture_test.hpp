// A headless teach application with a studio-backed defect page, a studio server in the test
// and the page's live section drawn into a text log.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/live_renderer.hpp"
#include "app/studio/live_texts.hpp"
#include "app/studio/services.hpp"
#include "app/studio/studio_fixture_test.hpp"
#include "app/studio/teach_follow.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "link/server.hpp"
#include "ui/headless.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::studio::testing {

// Counts the frames the server asked its renderer for.
inline link::RenderFunc Counted(std::shared_ptr<liveRenderer> r, std::shared_ptr<std::atomic<int>> n) {
  return [r, n](const std::string& ch, const std::string& kind) {
    ++*n;
    return r->render(ch, kind);
  };
}

// A free port on the loopback address, as "127.0.0.1:P".
inline std::string FreeAddr() {
  auto s = link::Server::Listen("127.0.0.1:0", "probe");
  EXPECT_TRUE(s);
  std::string addr = (*s)->Addr();
  (void)(*s)->Close();
  return addr;
}

class FollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    defect::MergeTexts();
    studio::MergeTexts();
    SetLang("en");
    look_.emplace();
  }
  void TearDown() override {
    page.reset();
    if (app) app->closeLive();
    app.reset();
    for (auto& s : servers) (void)s->Close();
    look_.reset();
    SetLang("zh");
  }

  // The teach application on the scene, dialling addr.
  defect::testing::CountingPanel& Teach(const std::string& addr, std::shared_ptr<const model::Scene> scene = LitScene()) {
    app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
    app->Scene = std::move(scene);
    page = std::make_unique<defect::testing::CountingPanel>(*app, defect::defectModeInspect, NewServices());
    page->active = true;
    app->allPanels.push_back(page.get());
    app->StartLive(addr);
    return *page;
  }
  link::Server& Serve(const std::string& addr = "127.0.0.1:0") {
    auto s = link::Server::Listen(addr, kStudioHello);
    EXPECT_TRUE(s) << s.error().Message();
    servers.push_back(std::move(*s));
    return *servers.back();
  }
  // Publishes the description rendered on the scene; the renders count into renders.
  int64_t Publish(link::Server& s, const snap::Meta& meta, std::shared_ptr<const model::Scene> scene = nullptr) {
    auto lit = localScene(scene ? scene : app->Scene, meta.Recipe.Core().Product);
    EXPECT_TRUE(lit);
    auto r = std::make_shared<liveRenderer>(*lit, meta.Recipe.Core());
    return s.Publish(Counted(r, renders), meta);
  }
  // Ticks the page until pred holds; false after the limit.
  bool TickUntil(const std::function<bool()>& pred) {
    return WaitUntil([&] {
      page->Tick();
      return pred();
    });
  }
  // The texts body shows in one frame, drawn in an undecorated window of the given size.
  std::string Logged(const char* window, ImVec2 size, const std::function<void()>& body) {
    std::string shown;
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(size);
      ImGui::Begin(window, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::LogToBuffer();
      body();
      shown = ImGui::GetCurrentContext()->LogBuffer.c_str();
      ImGui::LogFinish();
      ImGui::End();
    });
    return shown;
  }
  // A point over the widget with that library identifier in the body's window, found by moving
  // the pointer down a column at x in 3 px steps; none when it is not there.
  std::optional<ImVec2> Locate(const char* window, ImVec2 size, const std::function<void()>& body,
                               const std::string& id, float x = 60) {
    ImGuiID wanted = 0;
    for (float y = 1; y < size.y; y += 3) {
      ctx.MouseMove(x, y);
      Logged(window, size, [&] {
        body();
        wanted = ImGui::GetID(id.c_str());
      });
      if (ImGui::GetCurrentContext()->HoveredId == wanted) {
        ctx.MouseMove(-100, -100);
        return ImVec2(x, y);
      }
    }
    ctx.MouseMove(-100, -100);
    return std::nullopt;
  }
  // The texts of the live section in one frame.
  std::string Section() {
    bool switchLast = false;
    std::string shown = Logged("left", ImVec2(340, 1200), [&] {
      page->svc->drawLiveSection(*page);
      // Buttons draw their captions themselves, unlogged: the last one is named by its id.
      switchLast = ImGui::GetItemID() == ImGui::GetID("##btn-live-switch");
    });
    if (switchLast) shown += "[live-switch]\n";
    return shown;
  }

  std::unique_ptr<App> app;
  std::unique_ptr<defect::testing::CountingPanel> page;
  std::vector<std::unique_ptr<link::Server>> servers;
  std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);
  std::optional<ui::test::TestLook> look_;
  ui::HeadlessContext ctx;
};

}  // namespace quev::app::studio::testing
