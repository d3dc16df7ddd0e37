// The defect page lookup, the step that works on it and the quiet red channel of the image steps.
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

void quietRed(defect::DefectPanel& p) {
  p.channel = 0;
  noiseOff(p);
  p.paramsOpen = false;
}

}  // namespace quev::app::selftest
