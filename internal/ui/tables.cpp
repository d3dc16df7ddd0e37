// Key/value and report tables on the library's table API.
#include "ui/tables.hpp"

#include <algorithm>

#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

namespace quev::ui {

std::map<std::string, tableWidth, std::less<>> tableWidths;

namespace {
std::string gTableLang = "zh";
}  // namespace

void SetTableLang(std::string_view lang) { gTableLang = std::string(lang); }
const std::string& TableLang() { return gTableLang; }

void KVTable(std::string_view id, const std::vector<std::pair<std::string, std::string>>& rows) {
  const std::string tid = "##kv-" + std::string(id);
  if (!ImGui::BeginTable(tid.c_str(), 2, ImGuiTableFlags_SizingStretchProp)) return;
  float keyW = 0;
  for (const auto& [k, v] : rows) keyW = std::max(keyW, ImGui::CalcTextSize(k.c_str()).x);
  ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, keyW + sc(12));
  ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
  for (const auto& [k, v] : rows) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::PushStyleColor(ImGuiCol_Text, themePalette.textDim);
    ImGui::TextUnformatted(k.c_str());
    ImGui::PopStyleColor();
    ImGui::TableSetColumnIndex(1);
    const float w = ImGui::CalcTextSize(v.c_str()).x;
    const float room = ImGui::GetContentRegionAvail().x;
    if (room >= w) {
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - w);
      ImGui::TextUnformatted(v.c_str());
    } else {
      // A value wider than its cell (a file list, a long summary) wraps inside it, never cut.
      wrappedColored(v, ImGui::GetStyleColorVec4(ImGuiCol_Text));
    }
  }
  ImGui::EndTable();
}

float naturalTableWidth(const std::string& key, const std::vector<std::string>& headers, int rows, const CellFn& cell) {
  const double now = ImGui::GetTime();
  if (auto it = tableWidths.find(key); it != tableWidths.end() && now - it->second.at < kTableWidthTTL) {
    return it->second.width;
  }
  const int measured = std::clamp(rows, 0, kTableMeasureRows);
  const float extra = 2 * ImGui::GetStyle().CellPadding.x + sc(8);
  tableWidth tw{0, now, {}};
  for (size_t c = 0; c < headers.size(); ++c) {
    float w = ImGui::CalcTextSize(headers[c].c_str()).x;
    for (int r = 0; r < measured; ++r) w = std::max(w, ImGui::CalcTextSize(cell(r, int(c)).text.c_str()).x);
    tw.cols.push_back(w + extra);
    tw.width += w + extra;
  }
  const float total = tw.width;
  tableWidths[key] = std::move(tw);
  return total;
}

int DataTableColored(std::string_view id, const std::vector<std::string>& headers, int rows, float height,
                     const CellFn& cell, int selected) {
  if (headers.empty()) return -1;
  const std::string key = std::string(id) + "-" + gTableLang;
  const float natural = naturalTableWidth(key, headers, rows, cell);
  const bool fits = ImGui::GetContentRegionAvail().x >= natural + ImGui::GetStyle().ScrollbarSize;
  ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
                          ImGuiTableFlags_ScrollY;
  flags |= fits ? ImGuiTableFlags_SizingStretchProp : ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollX;
  // Each layout has its own identifier, so the two keep separate column state.
  const std::string tid = "##dt-" + key + (fits ? "s" : "f");
  if (!ImGui::BeginTable(tid.c_str(), int(headers.size()), flags, ImVec2(0, height))) return -1;
  ImGui::TableSetupScrollFreeze(1, 1);
  // Stretched columns share the width in proportion to their natural widths, so a short header
  // beside long cells ("Dark" after "Range") is never cut while the table fits.
  const std::vector<float>& cols = tableWidths[key].cols;
  for (size_t c = 0; c < headers.size(); ++c) {
    const float weight = fits && c < cols.size() ? cols[c] : 0.0f;
    ImGui::TableSetupColumn(headers[c].c_str(), ImGuiTableColumnFlags_None, weight);
  }
  ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
  for (size_t c = 0; c < headers.size(); ++c) {
    ImGui::TableSetColumnIndex(int(c));
    ImGui::TableHeader(headers[c].c_str());
    ItemEdge(kEdgeRaised);
  }
  int clicked = -1;
  ImGuiListClipper clip;
  clip.Begin(std::max(rows, 0));
  while (clip.Step()) {
    for (int r = clip.DisplayStart; r < clip.DisplayEnd; ++r) {
      ImGui::TableNextRow();
      const bool sel = r == selected;
      if (sel) {
        const ImU32 s = themePalette.selection;
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, s);
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, s);
        ImGui::PushStyleColor(ImGuiCol_Header, s);
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, s);
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, s);
        ImGui::PushStyleColor(ImGuiCol_Text, themePalette.selectionText);
      }
      ImGui::TableSetColumnIndex(0);
      const std::string label = cell(r, 0).text + "##row" + std::to_string(r);
      if (ImGui::Selectable(label.c_str(), sel, ImGuiSelectableFlags_SpanAllColumns)) clicked = r;
      for (size_t c = 1; c < headers.size(); ++c) {
        ImGui::TableSetColumnIndex(int(c));
        const tableCell tc = cell(r, int(c));
        if (tc.col && !sel) {
          ImGui::PushStyleColor(ImGuiCol_Text, *tc.col);
          ImGui::TextUnformatted(tc.text.c_str());
          ImGui::PopStyleColor();
        } else {
          ImGui::TextUnformatted(tc.text.c_str());
        }
      }
      if (sel) ImGui::PopStyleColor(4);
    }
  }
  ImGui::EndTable();
  return clicked;
}

int DataTable(std::string_view id, const std::vector<std::string>& headers, int rows, float height,
              const CellText& cell, int selected) {
  return DataTableColored(id, headers, rows, height, [&cell](int r, int c) { return tableCell{cell(r, c), {}}; },
                          selected);
}

}  // namespace quev::ui
