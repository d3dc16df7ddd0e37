// The probe report of the inspection page's right column.
#include "app/defect/probe_text.hpp"

#include <algorithm>

#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"

namespace quev::app::defect {

std::vector<std::string> probeLines(const std::optional<inspect::ProbeReport>& probe, const inspect::Params& params) {
  if (!probe || probe->Rect.W == 0) return {T("defect.probe.empty")};
  const inspect::ProbeReport& r = *probe;
  std::vector<std::string> out;
  out.push_back(T("defect.probe.summary", "w", r.Rect.W, "h", r.Rect.H, "defects", r.Defects.size()));
  int64_t flagged = 0;
  for (int m = 0; m < inspect::kMaterials; ++m) {
    const inspect::ProbeStats& st = r.PerMaterial[static_cast<size_t>(m)];
    if (st.Pixels == 0) continue;
    const inspect::MaterialParams& mp = params.Materials[static_cast<size_t>(m)];
    const std::string name = inspect::String(static_cast<inspect::Material>(m));
    if (!mp.Enabled) {
      out.push_back(T("defect.probe.disabled", "m", name));
      continue;
    }
    out.push_back(T("defect.probe.row", "m", name, "pixels", st.Pixels, "mean", ui::F(1, st.Mean), "min",
                    int{st.Min}, "max", int{st.Max}, "low", ui::F(0, mp.Low), "high", ui::F(0, mp.High), "bright",
                    st.Bright, "dark", st.Dark));
    flagged += st.Bright + st.Dark;
  }
  if (flagged == 0) out.push_back(T("defect.probe.allInside"));
  else if (!r.Defects.empty()) out.push_back(T("defect.probe.detected", "count", r.Defects.size()));
  else out.push_back(T("defect.probe.filtered", "pixels", flagged));
  if (r.Ignored >= 1) out.push_back(T("defect.probe.ignored", "px", r.Ignored));
  return out;
}

void DefectPanel::drawProbe() {
  for (const std::string& line : probeLines(lastProbe, inspectParams[channelIndex(channel)]))
    ui::Note(line);
}

}  // namespace quev::app::defect
