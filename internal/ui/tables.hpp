// Report tables: a key/value table and a scrolling table with a selectable row and coloured cells.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"

namespace quev::ui {

// One cell of a coloured table; no colour: the default text colour.
struct tableCell {
  std::string text;
  std::optional<ImVec4> col;
};

// The last natural width of a table key and when it was measured (GUI time in seconds).
struct tableWidth {
  float width = 0;
  double at = 0;
  std::vector<float> cols;  // each column's natural width; their sum is width
};
// Per table key; UI thread only.
extern std::map<std::string, tableWidth, std::less<>> tableWidths;

// The language code that report table keys carry, so widths are measured again per language;
// the shell hands it over whenever its language changes.
void SetTableLang(std::string_view lang);
const std::string& TableLang();

inline constexpr int kTableMeasureRows = 120;
inline constexpr double kTableWidthTTL = 0.5;  // seconds

// Two columns: the keys dimmed in a fixed column (widest key + 12u), the values right-aligned.
void KVTable(std::string_view id, const std::vector<std::pair<std::string, std::string>>& rows);

using CellText = std::function<std::string(int row, int col)>;
using CellFn = std::function<tableCell(int row, int col)>;

// Sum over the columns of the widest header or cell text of the first 120 rows, plus two cell
// paddings and 8u each; cached per key for 500 ms.
float naturalTableWidth(const std::string& key, const std::vector<std::string>& headers, int rows, const CellFn& cell);

// The table with frozen header row and first column; returns the row clicked this frame, else -1.
int DataTableColored(std::string_view id, const std::vector<std::string>& headers, int rows, float height,
                     const CellFn& cell, int selected);
int DataTable(std::string_view id, const std::vector<std::string>& headers, int rows, float height,
              const CellText& cell, int selected);

}  // namespace quev::ui
