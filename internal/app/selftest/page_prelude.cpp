// The defect page lookup, the light prelude and the quiet red channel of the image steps.
#include "app/selftest/page_prelude.hpp"

#include <fmt/format.h>

#include "common/format.hpp"

namespace quev::app::selftest {

defect::DefectPanel* defectPage(const App& a) {
  for (Panel* p : a.panels)
    if (p->ID() == defect::kPageID) return dynamic_cast<defect::DefectPanel*>(p);
  return nullptr;
}

checkResult missingDefectPage(std::string_view step) {
  return {{}, fmt::format("{}: page {} not found", step, common::Quote(defect::kPageID))};
}

void showDefectPage(App& a) {
  for (size_t i = 0; i < a.panels.size(); ++i)
    if (a.panels[i]->ID() == defect::kPageID) a.switchTab(static_cast<int>(i));
}

selftestStep defectPageStep(std::string name, pageEnter enter, pageCheck check) {
  selftestStep s{name};
  s.enter = [enter = std::move(enter)](App& a) {
    if (defect::DefectPanel* p = defectPage(a)) enter(a, *p);
  };
  if (check) {
    s.check = [name, check = std::move(check)](Selftest& st) -> checkResult {
      defect::DefectPanel* p = defectPage(st.a);
      return p ? check(st, *p) : missingDefectPage(name);
    };
  }
  return s;
}

void lightPrelude(App& a) {
  for (size_t c = 0; c < 3 && c < a.Light.Channels.size(); ++c) {
    a.Light.Channels[c].Enable = true;
    a.Light.Channels[c].Value = 512;
  }
  a.NotifyLightChanged();
}

void quietRed(defect::DefectPanel& p) {
  p.channel = 0;
  p.noise = core::SensorNoise{0, 0, 1};
  p.paramsOpen = false;
}

}  // namespace quev::app::selftest
