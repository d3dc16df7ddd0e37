// What the lighting page's right column shows: the region, the statistics and material tables
// and the histogram's marked bin.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/light/light_panel.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"

namespace quev::app::light {

std::string LightPanel::regionNote() const {
  if (stats.empty()) return {};
  const core::Rect& r = stats.front().stats.Roi;
  return T("light.roi", "x", ui::F(0, r.X), "y", ui::F(0, r.Y), "w", ui::F(0, r.W), "h", ui::F(0, r.H));
}

std::vector<std::vector<std::string>> LightPanel::statsRows() const {
  std::vector<std::vector<std::string>> rows;
  for (const channelStat& c : stats) {
    const core::GvStats& s = c.stats;
    rows.push_back({std::string(channelName(c.ch)), ui::F(2, s.Mean), ui::F(2, s.Std), std::to_string(s.Min),
                    std::to_string(s.Max), std::to_string(s.Pixels), std::to_string(s.SaturatedHigh),
                    std::to_string(s.SaturatedLow)});
  }
  return rows;
}

std::vector<std::vector<std::string>> LightPanel::materialRows() const {
  std::vector<std::vector<std::string>> rows;
  for (int m = 0; m < core::kMaterialCount; ++m) {
    std::vector<std::string> row{std::string(materialName(m)), "", ""};
    if (a.Scene) {
      const core::MaterialStat& st = a.Scene->Stats[static_cast<size_t>(m)];
      row[1] = std::to_string(st.Count);
      row[2] = ui::F(2, st.Mean);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int LightPanel::histogramMark() const {
  if (stats.empty() || a.Display == kDisplayRGB) return -1;
  const double mean = stats.front().stats.Mean;
  if (!std::isfinite(mean)) return -1;
  return static_cast<int>(std::clamp(std::floor(mean + 0.5), 0.0, 255.0));
}

}  // namespace quev::app::light
