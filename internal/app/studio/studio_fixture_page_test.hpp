// A headless studio application with its synthesis page, the page's clock in the test's hands
// and its output panel drawn into a text log.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/studio/follow_fixture_test.hpp"

namespace quev::app::studio::testing {

class StudioTest : public FollowTest {
 protected:
  // The studio on the scene, listening on addr (no link when empty).
  defect::testing::CountingPanel& Studio(const std::string& addr = "127.0.0.1:0",
                                         std::shared_ptr<const model::Scene> scene = LitScene()) {
    app = NewApp(std::nullopt, "", "light", "studio", Jobs::Mode::Synchronous);
    app->Scene = std::move(scene);
    auto svc = std::make_shared<studioLink>();
    svc->now = [this] { return now; };
    page = std::make_unique<defect::testing::CountingPanel>(*app, defect::defectModeSynth, svc);
    page->active = true;
    app->allPanels.push_back(page.get());
    if (!addr.empty()) app->StartLive(addr);
    return *page;
  }
  // The clock moves on by d, then the page ticks.
  void Step(std::chrono::milliseconds d) {
    now += d;
    page->Tick();
  }
  int64_t Rev() const { return app->live->srv->Rev(); }
  // The texts of the output panel in one frame.
  std::string Output() {
    return Logged("right", ImVec2(900, 1600), [&] { page->svc->drawOutputPanel(*page); });
  }

  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

}  // namespace quev::app::studio::testing
