// Edits of the detection parameters window and the rule label.
#include "app/defect/params_edit.hpp"

#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"

namespace quev::app::defect {

void setLow(inspect::MaterialParams& m, double v) {
  m.Low = v;
  if (m.Low > m.High) m.High = m.Low;
}

void setHigh(inspect::MaterialParams& m, double v) {
  m.High = v;
  if (m.High < m.Low) m.Low = m.High;
}

namespace {

template <class F>
void everyChannel(DefectPanel& p, bool unlearn, F edit) {
  for (auto& set : p.inspectParams) edit(set);
  if (unlearn) p.learned = {};
}

}  // namespace

void setEdgeMargin(DefectPanel& p, int64_t v) {
  everyChannel(p, true, [v](inspect::Params& s) { s.EdgeMargin = v; });
}

void setBackgroundRadius(DefectPanel& p, int64_t v) {
  everyChannel(p, true, [v](inspect::Params& s) { s.BackgroundRadius = v; });
}

void setLocalBackground(DefectPanel& p, int material, bool v) {
  if (material < 0 || material >= inspect::kMaterials) return;
  everyChannel(p, true, [=](inspect::Params& s) { s.Materials[static_cast<size_t>(material)].LocalBackground = v; });
}

void setTileSize(DefectPanel& p, int64_t v) {
  everyChannel(p, false, [v](inspect::Params& s) { s.TileSize = v; });
}

void setTileSmooth(DefectPanel& p, bool v) {
  everyChannel(p, false, [v](inspect::Params& s) { s.TileSmooth = v; });
}

void setEnabled(inspect::MaterialParams& m, bool v) { m.Enabled = v; }
void setIntervalOn(inspect::MaterialParams& m, bool on) { m.IntervalOff = !on; }
void setSize(inspect::MaterialParams& m, int64_t v) { m.Size = v; }
void setMinArea(inspect::MaterialParams& m, int64_t v) { m.MinArea = v; }

int64_t shownTileSize(const inspect::Params& p) { return p.TileSize == 0 ? inspect::kDefaultTileSize : p.TileSize; }

std::array<int, 4> materialOrder(quev::golden::Target focus) {
  if (focus == quev::golden::Target::SR) return {1, 3, 2, 0};
  return {3, 1, 2, 0};
}

std::string ruleLabel(uint8_t bits) {
  if (bits == 0) return "-";
  std::string out;
  for (const std::string& name : inspect::RuleNames(bits)) {
    std::string part = name;
    if (name == "interval")
      part = T("defect.rule.short.interval");
    else if (name == "abs")
      part = T("defect.rule.short.abs");
    else if (name == "pct")
      part = T("defect.rule.short.pct");
    if (!out.empty()) out += "+";
    out += part;
  }
  return out;
}

}  // namespace quev::app::defect
