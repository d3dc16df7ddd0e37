// The profile-switch step: to the studio and back, keeping the user's work and the cached pages.
#include <fmt/format.h>

#include <memory>

#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"
#include "common/format.hpp"

namespace quev::app::selftest {

namespace {

struct switchState {
  int teachPages = 0;
  int studioPages = 0;
  const GoldenBoard* golden = nullptr;
  const AlignFlow* flow = nullptr;
};

std::vector<Panel*> pagesOf(const profileSet& set) {
  std::vector<Panel*> v;
  for (const auto& p : set.allPanels) v.push_back(p.get());
  return v;
}

}  // namespace

std::vector<selftestStep> profileSteps(Selftest&) {
  auto s = std::make_shared<switchState>();
  selftestStep step{"profile-switch"};
  step.enter = [s](App& a) {
    s->teachPages = static_cast<int>(a.allPanels.size());
    s->golden = a.golden.get();
    s->flow = a.align.get();
    if (a.SwitchProfile(kStudio)) s->studioPages = static_cast<int>(a.allPanels.size());
  };
  // The messages carry no prefix of their own: the driver puts the step's name in front.
  step.check = [s](Selftest& st) -> checkResult {
    App& a = st.a;
    if (a.profile != kStudio) return {{}, fmt::format("switching to the studio failed (still {})", common::Quote(a.profile))};
    if (s->studioPages == 0 || s->studioPages == s->teachPages)
      return {{}, fmt::format("studio page set looks wrong: {} teach, {} studio", s->teachPages, s->studioPages)};
    if (!a.panelByID("light")) return {{}, "the studio's light page is missing"};
    const Panel* studioDefect = a.panelByID("defect");
    if (!studioDefect) return {{}, "the studio's defect page is missing"};
    if (!a.SwitchProfile(kTeach)) return {{}, "switching back to the teaching program failed"};
    if (a.profile != kTeach) return {{}, fmt::format("still {} after switching back", common::Quote(a.profile))};
    if (static_cast<int>(a.allPanels.size()) != s->teachPages)
      return {{}, fmt::format("{} pages after switching back, want {}", a.allPanels.size(), s->teachPages)};
    if (!a.panelByID("align") || !a.panelByID("golden")) return {{}, "the teaching pages did not come back"};
    const bool keptGolden = a.golden.get() == s->golden;
    const bool keptAlign = a.align.get() == s->flow;
    if (!keptGolden || !keptAlign) return {{}, "the golden board / alignment flow were rebuilt, the user's work is gone"};
    auto it = a.sets.find(kStudio);
    if (it == a.sets.end() || !it->second) return {{}, "the studio page set was dropped"};
    const std::vector<Panel*> cached = pagesOf(*it->second);
    if (cached.empty() || !cached.front() || panelIndex(cached, "defect") != indexOfPanel(cached, studioDefect))
      return {{}, "the studio page objects changed"};
    return {{{"teachPages", s->teachPages},
             {"studioPages", s->studioPages},
             {"keptGolden", keptGolden},
             {"keptAlign", keptAlign}},
            ""};
  };
  return {step};
}

}  // namespace quev::app::selftest
