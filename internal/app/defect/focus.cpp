// The focus sub-tabs, their note and the defects that match the focus.
#include "app/defect/focus.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"

namespace quev::app::defect {

using quev::golden::Target;

inspect::Material focusMaterial(const defectFocus& f) {
  return f.target == Target::SR ? inspect::Material::Sr : inspect::Material::Metal;
}

bool match(const defectFocus& f, const inspect::Defect& d) {
  if (d.Material != focusMaterial(f)) return false;
  if (f.polarity == focusBright) return d.Polarity == inspect::Polarity::Bright;
  if (f.polarity == focusDark) return d.Polarity == inspect::Polarity::Dark;
  return true;
}

const char* focusName(Target t) { return t == Target::SR ? "SR" : "Metal"; }

focusCounts countFocus(const inspect::Report* rep, inspect::Material m) {
  focusCounts c;
  if (!rep) return c;
  for (const auto& d : rep->Defects) {
    if (d.Material != m) continue;
    ++c.all;
    if (d.Polarity == inspect::Polarity::Bright)
      ++c.bright;
    else
      ++c.dark;
  }
  return c;
}

std::vector<int> matchingRows(const inspect::Report* rep, const defectFocus& f) {
  std::vector<int> idx;
  if (!rep) return idx;
  for (size_t i = 0; i < rep->Defects.size(); ++i)
    if (match(f, rep->Defects[i])) idx.push_back(static_cast<int>(i));
  return idx;
}

std::string focusPolName(int p) {
  if (p == focusBright) return T("defect.polarity.bright");
  if (p == focusDark) return T("defect.polarity.dark");
  return T("defect.filter.pol.all");
}

SubTabList DefectPanel::SubTabs() {
  SubTabList out;
  if (mode != defectModeInspect) return out;
  std::string metal = "Metal", sr = "SR";
  if (lastReport) {
    metal += " (" + std::to_string(countFocus(lastReport.get(), inspect::Material::Metal).all) + ")";
    sr += " (" + std::to_string(countFocus(lastReport.get(), inspect::Material::Sr).all) + ")";
  }
  out.items.push_back(ui::SubTabItem{metal, 0xffff00ff});
  out.items.push_back(ui::SubTabItem{sr, 0xff00c800});
  out.selected = static_cast<int>(focus.target);
  return out;
}

void DefectPanel::SelectSubTab(int i) {
  if (mode != defectModeInspect || i < 0 || i > 1 || i == static_cast<int>(focus.target)) return;
  focus.target = static_cast<Target>(i);
  focusCache = defect::focusCache{};
  um.frame.Reset();
  a.SetHint(T("defect.focus.hint", "name", focusName(focus.target)));
  if (test) requestView();
}

std::string DefectPanel::SubTabNote() {
  const char* name = focusName(focus.target);
  if (!focusTint().on()) return T("defect.focus.note.off", "name", name);
  int64_t px = 0;
  if (const auto* board = gb::boardOf(&a))
    if (auto d = board->Derived()) px = focus.target == Target::SR ? d->srPx : d->metalPx;
  const char* color = focus.target == Target::SR ? "defect.focus.color.sr" : "defect.focus.color.metal";
  return T("defect.focus.note.on", "name", name, "color", T(color), "px", px);
}

const std::vector<int>& DefectPanel::focusRows() {
  if (focusCache.ok && focusCache.rep == lastReport && focusCache.f == focus) return focusCache.idx;
  focusCache.rep = lastReport;
  focusCache.f = focus;
  focusCache.idx = matchingRows(lastReport.get(), focus);
  focusCache.ok = true;
  return focusCache.idx;
}

}  // namespace quev::app::defect
