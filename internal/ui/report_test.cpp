// Report widgets in a headless frame: badge, key/value and report tables, histogram, heat map.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "imgui_internal.h"
#include "ui/badge.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/plots.hpp"
#include "ui/tables.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::ui {
namespace {

class ReportTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    tableWidths.clear();
    SetTableLang("en");
  }
  void TearDown() override {
    tableWidths.clear();
    SetTableLang("zh");
    WidgetTest::TearDown();
  }
};

// A table that fits shares its width by the columns' natural widths: a short header after long
// cells (the material table's "Dark" after "[96,134]") keeps its whole text.
TEST_F(ReportTest, FittingTableColumnsHoldTheirHeadersAndCells) {
  const std::vector<std::string> headers{"Material", "Pixels", "Mean", "Std", "Min", "Max", "Range", "Bright", "Dark"};
  std::vector<std::string> row{"metal", "1837198", "114.8", "3.7", "103", "144", "[96,134]", "863", "251"};
  auto cell = [&](int, int c) { return row[size_t(c)]; };
  float natural = 0;
  Run([&] { natural = naturalTableWidth("mat-en", headers, 4, [&](int r, int c) { return tableCell{cell(r, c), {}}; }); });
  pageW = natural + ImGui::GetStyle().ScrollbarSize + 12 + 2;  // just fits
  auto body = [&] { DataTable("mat", headers, 4, 200, cell, -1); };
  // First shown before a report (short cells), then with one: the widths follow the cells.
  const std::vector<std::string> full = row;
  row.assign(headers.size(), "-");
  for (int i = 0; i < 3; ++i) Run(body);
  row = full;
  tableWidths.clear();  // as after its refresh period
  Run(body);
  Run(body);
  ImGuiTable* t = nullptr;
  for (int i = 0; i < ImGui::GetCurrentContext()->Tables.GetMapSize(); ++i)
    if (ImGuiTable* x = ImGui::GetCurrentContext()->Tables.TryGetMapData(i)) t = x;
  ASSERT_NE(t, nullptr);
  for (size_t c = 0; c < headers.size(); ++c) {
    float need = 0;
    Run([&] { need = std::max(ImGui::CalcTextSize(headers[c].c_str()).x, ImGui::CalcTextSize(row[c].c_str()).x); });
    EXPECT_GE(t->Columns[int(c)].WidthGiven, need) << headers[c];
  }
}

TEST_F(ReportTest, BadgeWordsAndColours) {
  const struct {
    const char* level;
    size_t glyphs;
    ImU32 fg, bg;
  } cases[] = {
      {"ok", 2, rgba(0, 0, 0), rgba(0, 192, 0)},       {"", 2, rgba(0, 0, 0), rgba(0, 192, 0)},
      {"pass", 2, rgba(0, 0, 0), rgba(0, 192, 0)},     {"ng", 2, rgba(255, 255, 255), rgba(255, 0, 0)},
      {"manual", 6, rgba(0, 0, 0), rgba(255, 216, 0)}, {"NG", 2, rgba(0, 0, 0), rgba(0, 192, 0)},
  };
  for (const auto& c : cases) {
    ImVec2 min, max;
    ImDrawData* dd = Run([&] {
      Badge(c.level);
      min = ImGui::GetItemRectMin();
      max = ImGui::GetItemRectMax();
    });
    // The built-in font: 7 x 13 px a character.
    EXPECT_EQ(max.x - min.x, float(c.glyphs * 7 + 16)) << c.level;
    EXPECT_EQ(max.y - min.y, 13.0f + 6) << c.level;
    std::vector<GlyphQuad> q = TextQuads(*dd);
    ASSERT_EQ(q.size(), c.glyphs) << c.level;
    for (const auto& g : q) EXPECT_EQ(g.Col, c.fg) << c.level;
    EXPECT_GE(q[0].Min.x, min.x + 8) << c.level;
    PixelGrid g = Rasterize(*dd, int(W), int(H));
    EXPECT_EQ(g.At(int(min.x) + 3, int(min.y) + 3), c.bg) << c.level;
    EXPECT_NE(g.At(int(min.x), int(min.y)), c.bg) << "sunken edge, " << c.level;
  }
}

TEST_F(ReportTest, KeyValueTableDimsKeysAndRightAlignsValues) {
  const std::vector<std::pair<std::string, std::string>> rows = {{"Model", "A/1"}, {"Size", "640x480"}};
  Run([&] { KVTable("info", rows); });  // tables settle their columns in the first frame
  ImDrawData* dd = Run([&] { KVTable("info", rows); });
  std::vector<GlyphQuad> q = TextQuads(*dd);
  ASSERT_EQ(q.size(), 5u + 3 + 4 + 7);
  const ImU32 dim = ImGui::ColorConvertFloat4ToU32(themePalette.textDim);
  // The library draws column by column: "Model", "Size", then "A/1", "640x480".
  for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].Col == dim, i < 9) << i;
  EXPECT_LT(q[0].Min.x, 8) << "keys start at the left edge";
  EXPECT_LT(q[5].Min.x, 8);
  EXPECT_EQ(q[11].Max.x, q.back().Max.x) << "values end at the right edge";
  EXPECT_GT(q.back().Max.x, W - 20);
}

// A value wider than its cell wraps inside it: every glyph stays left of the table's right edge.
TEST_F(ReportTest, KeyValueTableWrapsAValueWiderThanItsCell) {
  const std::string images = "red-test red-good green-test green-good blue-test blue-good";
  const std::vector<std::pair<std::string, std::string>> rows = {{"Images", images}, {"Size", "640x480"}};
  pageW = 200;
  Run([&] { KVTable("files", rows); });
  ImDrawData* dd = Run([&] { KVTable("files", rows); });
  size_t glyphs = 0;
  float top = 1e9f, bottom = 0;
  for (const auto& q : TextQuads(*dd)) {
    EXPECT_LE(q.Max.x, pageW - 6 + 0.5f);
    glyphs += q.Min.x > 60;  // the value column
    top = std::min(top, q.Min.y);
    bottom = std::max(bottom, q.Max.y);
  }
  size_t letters = 0;
  for (char c : images + "640x480") letters += c != ' ';
  EXPECT_EQ(glyphs, letters) << "every letter of both values is drawn";
  EXPECT_GT(bottom - top, 3 * ImGui::GetTextLineHeight()) << "the long value takes more than one line";
}

// What the table asked of its cells: to measure (before the table begins) or to draw.
struct Probe {
  std::map<int, float> rowY;  // screen y of each drawn row
  int measured = 0, drawn = 0, maxMeasuredRow = -1;
};

CellFn Cells(Probe& p, std::optional<ImVec4> col = {}) {
  return [&p, col](int r, int c) {
    if (ImGui::GetCurrentTable() == nullptr) {
      ++p.measured;
      p.maxMeasuredRow = std::max(p.maxMeasuredRow, r);
    } else {
      ++p.drawn;
      if (c == 0) p.rowY[r] = ImGui::GetCursorScreenPos().y;
    }
    return tableCell{c == 0 ? std::string("r").append(std::to_string(r)) : "x", col};
  };
}

TEST_F(ReportTest, EmptyTableShowsOnlyTheHeader) {
  Probe p;
  int got = 0;
  auto body = [&] { got = DataTableColored("t", {"No", "Value"}, 0, 120, Cells(p), -1); };
  Run(body);
  ImDrawData* dd = Run(body);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(TextQuads(*dd).size(), 2u + 5);
  EXPECT_EQ(p.measured + p.drawn, 0);
}

TEST_F(ReportTest, ClickedRowIsReportedInThatFrameOnly) {
  Probe p;
  std::vector<int> results;
  auto body = [&] { results.push_back(DataTableColored("t", {"No", "Value"}, 50, 200, Cells(p), 2)); };
  Run(body);
  ASSERT_TRUE(p.rowY.count(5));
  const float y = p.rowY[5] + 3;
  results.clear();
  Click(200, y, body);
  Run(body);
  EXPECT_EQ(results, (std::vector<int>{-1, -1, 5, -1}));
}

TEST_F(ReportTest, SelectedRowIgnoresCellColours) {
  Probe p;
  const ImVec4 red(1, 0, 0, 1);
  ImDrawData* dd = Run([&] { DataTableColored("t", {"No", "Value"}, 6, 200, Cells(p, red), 2); });
  std::vector<GlyphQuad> q = TextQuads(*dd);
  int redGlyphs = 0, selGlyphs = 0;
  for (const auto& g : q) {
    redGlyphs += g.Col == rgba(255, 0, 0);
    selGlyphs += g.Col == themePalette.selectionText;
  }
  EXPECT_EQ(redGlyphs, 5) << "column 1 of the five other rows";
  EXPECT_EQ(selGlyphs, 3) << "\"r2\" and \"x\" of the selected row";
  PixelGrid g = Rasterize(*dd, int(W), int(H));
  EXPECT_EQ(g.At(300, int(p.rowY[2]) + 2), themePalette.selection);
  EXPECT_NE(g.At(300, int(p.rowY[3]) + 2), themePalette.selection);
}

TEST_F(ReportTest, NarrowRoomSwitchesToFixedColumnsUnderTheOtherIdentifier) {
  const std::vector<std::string> headers = {"Name", "Area"};
  auto cell = [](int, int c) { return tableCell{c == 0 ? "abcdefgh" : "12", {}}; };
  const ImGuiStyle& st = ImGui::GetStyle();
  const float natural = (8 * 7 + 2 * st.CellPadding.x + 8) + (4 * 7 + 2 * st.CellPadding.x + 8);
  const struct {
    float room;  // remaining width
    const char* id;
    ImGuiTableFlags sizing;
    bool scrollX;
  } cases[] = {
      {natural + st.ScrollbarSize - 10, "##dt-t-enf", ImGuiTableFlags_SizingFixedFit, true},
      {natural + st.ScrollbarSize, "##dt-t-ens", ImGuiTableFlags_SizingStretchProp, false},
  };
  for (const auto& c : cases) {
    pageW = c.room + 2 * st.WindowPadding.x;
    ImGuiTable* t = nullptr;
    float measured = 0;
    Run([&] {
      DataTableColored("t", headers, 3, 100, cell, -1);
      measured = tableWidths["t-en"].width;
      t = ImGui::TableFindByID(ImGui::GetID(c.id));
    });
    EXPECT_EQ(measured, natural);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_EQ(t->Flags & ImGuiTableFlags_SizingMask_, c.sizing) << c.id;
    EXPECT_EQ((t->Flags & ImGuiTableFlags_ScrollX) != 0, c.scrollX) << c.id;
    const ImGuiTableFlags always = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
                                   ImGuiTableFlags_ScrollY;
    EXPECT_EQ(t->Flags & always, always) << c.id;
  }
}

TEST_F(ReportTest, WidthIsMeasuredOnFirst120RowsOncePer500msAndPerLanguage) {
  Probe p;
  auto body = [&] { DataTableColored("big", {"No", "Value"}, 100000, 120, Cells(p), -1); };
  struct Step {
    float dt;
    const char* lang;
    bool measures;
  };
  const Step steps[] = {{0.1f, "en", true},  {0.2f, "en", false}, {0.25f, "en", false},
                        {0.1f, "en", true},  {0.1f, "ko", true},  {0.1f, "ko", false}};
  int drawn = -1;
  for (const auto& s : steps) {
    SetTableLang(s.lang);
    p = Probe{};
    Run(body, s.dt);
    const int visible = int(p.rowY.size());
    if (drawn < 0) drawn = visible;
    EXPECT_EQ(visible, drawn) << "the clipper draws the same rows";
    EXPECT_LT(visible, 20);
    EXPECT_EQ(p.measured, s.measures ? 2 * 120 : 0) << s.lang << " after " << s.dt;
    EXPECT_EQ(p.drawn, 2 * visible);
    if (s.measures) {
      EXPECT_EQ(p.maxMeasuredRow, 119);
    }
  }
  EXPECT_TRUE(tableWidths.count("big-en"));
  EXPECT_TRUE(tableWidths.count("big-ko"));
}

TEST_F(ReportTest, HistogramBarsAreLogarithmic) {
  pageW = 256 * 2 + 12;  // two pixels a bin
  const float h = 102;
  const int x0 = 6, y0 = 6;
  auto column = [&](const PixelGrid& g, int bin, ImU32 col) {
    int n = 0;
    for (int y = y0; y < y0 + int(h); ++y) n += g.At(x0 + 2 * bin, y) == col;
    return n;
  };
  std::array<int64_t, 256> bins{};
  PixelGrid empty = Rasterize(*Run([&] { Histogram("h", bins, 3, h); }), int(W), int(H));
  EXPECT_EQ(empty.Count(themePalette.plotBar) + empty.Count(themePalette.plotMark), 0);
  for (float f : {0.25f, 0.5f, 0.75f}) EXPECT_EQ(empty.At(100, y0 + int(h * f)), themePalette.plotGrid) << f;
  EXPECT_EQ(empty.At(100, y0 + 10), themePalette.plotBg);
  EXPECT_NE(empty.At(x0 - 2, y0 + 10), themePalette.plotBg) << "edge";

  bins[10] = 9;
  bins[200] = 99;
  bins[30] = -5;
  bins[40] = 1;
  ImVec2 size;
  PixelGrid g = Rasterize(*Run([&] {
                            Histogram("h", bins, 200, h);
                            size = ImGui::GetItemRectSize();
                          }),
                          int(W), int(H));
  EXPECT_EQ(size.x, 512);
  EXPECT_EQ(size.y, h);
  EXPECT_EQ(column(g, 10, themePalette.plotBar), 50);
  EXPECT_EQ(column(g, 200, themePalette.plotMark), 100);
  EXPECT_EQ(column(g, 200, themePalette.plotBar), 0);
  EXPECT_EQ(column(g, 30, themePalette.plotBar), 0) << "negative counts draw as 0";
  EXPECT_EQ(column(g, 40, themePalette.plotBar), int(std::round(100 * std::log(2) / std::log(100))));
  EXPECT_EQ(g.At(x0 + 2 * 10, y0 + int(h) - 1), themePalette.plotBar) << "bars stand on the bottom";
}

TEST(HeatColour, BlackToBlueToYellow) {
  const struct {
    double v;
    ImU32 want;
  } cases[] = {{-1, rgba(0, 0, 0)},        {-0.5, rgba(0, 0, 127)},      {0, rgba(0, 0, 255)},
               {0.5, rgba(127, 127, 127)}, {1, rgba(255, 255, 0)},       {-3, rgba(0, 0, 0)},
               {2, rgba(255, 255, 0)},     {std::nan(""), rgba(0, 0, 0)}};
  for (const auto& c : cases) EXPECT_EQ(heatColor(c.v), c.want) << c.v;
}

TEST_F(ReportTest, HeatmapMarksTheFirstLargestCell) {
  const int x0 = 6, y0 = 6;
  const float side = 100;
  auto green = [](const PixelGrid& g, int cx, int cy) {
    int n = 0;
    for (int y = cy - 8; y <= cy + 8; ++y)
      for (int x = cx - 8; x <= cx + 8; ++x) n += g.At(x, y) == rgba(0, 255, 0);
    return n;
  };
  core::NccSurface s;
  s.Width = 2;
  s.Height = 2;
  s.Values = {0.5f, 1.0f, std::nanf(""), 1.0f};
  PixelGrid g = Rasterize(*Run([&] { Heatmap("m", &s, side); }), int(W), int(H));
  EXPECT_EQ(g.At(x0 + 10, y0 + 10), rgba(127, 127, 127));
  EXPECT_EQ(g.At(x0 + 10, y0 + 60), rgba(0, 0, 0)) << "not-a-number";
  EXPECT_EQ(g.At(x0 + 90, y0 + 60), rgba(255, 255, 0));
  EXPECT_GT(green(g, x0 + 75, y0 + 25), 0);
  EXPECT_EQ(green(g, x0 + 75, y0 + 75), 0) << "only the first largest";

  // A surface holding fewer values than its cells, and one whose only score is not a number.
  s.Values = {std::nanf(""), -1.0f, 0.0f};
  g = Rasterize(*Run([&] { Heatmap("m", &s, side); }), int(W), int(H));
  EXPECT_EQ(g.At(x0 + 90, y0 + 90), themePalette.plotBg);
  EXPECT_EQ(g.At(x0 + 10, y0 + 60), rgba(0, 0, 255));
  EXPECT_GT(green(g, x0 + 25, y0 + 75), 0);
  s.Values = {std::nanf("")};
  g = Rasterize(*Run([&] { Heatmap("m", &s, side); }), int(W), int(H));
  EXPECT_EQ(g.Count(rgba(0, 255, 0)), 0) << "a NaN is never the largest";

  ImVec2 size;
  g = Rasterize(*Run([&] {
                  Heatmap("m", nullptr, side);
                  size = ImGui::GetItemRectSize();
                }),
                int(W), int(H));
  EXPECT_EQ(size.x, side);
  EXPECT_EQ(size.y, side);
  int bg = 0;
  for (int y = y0; y < y0 + int(side); ++y)
    for (int x = x0; x < x0 + int(side); ++x) bg += g.At(x, y) == themePalette.plotBg;
  EXPECT_EQ(bg, int(side * side));
  EXPECT_NE(g.At(x0 - 2, y0 + 50), themePalette.plotBg) << "edge";
}

}  // namespace
}  // namespace quev::ui
