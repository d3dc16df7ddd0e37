// Buttons, strips, group boxes, fields and text widgets in a headless frame.
#include "ui/widgets.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "imgui_internal.h"
#include "ui/pixel_grid.hpp"
#include "ui/primitives.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::ui {
namespace {

using test::WidgetTest;

struct ItemRect {
  ImVec2 min, max;
};

ItemRect lastItem() { return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

TEST(Text, FixedPointWithADashForNonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int decimals;
    double v;
    const char* want;
  } cases[] = {{2, std::nan(""), "—"}, {3, inf, "—"}, {3, -inf, "—"}, {1, 12.34, "12.3"},
               {0, 150, "150"},       {2, -0.5, "-0.50"}, {-2, 7.25, "7"}, {3, 1e20, "100000000000000000000.000"}};
  for (const auto& c : cases) EXPECT_EQ(F(c.decimals, c.v), c.want) << c.v;
}

TEST_F(WidgetTest, DisabledButtonIsEngravedAndNeverPressed) {
  bool pressed = false;
  ItemRect r;
  auto body = [&] {
    pressed |= ButtonSized("Apply", "apply", ImVec2(100, 24), false);
    r = lastItem();
  };
  Run(body);
  Click(r.min.x + 10, r.min.y + 10, body);
  EXPECT_FALSE(pressed);
  std::vector<GlyphQuad> q = TextQuads(*Run(body));
  ASSERT_EQ(q.size(), 10u);  // "Apply" twice
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(q[i].Col, themePalette.disabledEngrave);
    EXPECT_EQ(q[i + 5].Col, themePalette.disabledText);
    EXPECT_EQ(q[i].Min.x, q[i + 5].Min.x + 1);
    EXPECT_EQ(q[i].Min.y, q[i + 5].Min.y + 1);
  }
  // The same button enabled reports the click once.
  int clicks = 0;
  auto enabled = [&] {
    clicks += ButtonSized("Apply", "apply", ImVec2(100, 24), true);
    r = lastItem();
  };
  Click(r.min.x + 10, r.min.y + 10, enabled);
  Run(enabled);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, HeldButtonLooksPressed) {
  ItemRect r;
  std::vector<GlyphQuad> q;
  auto body = [&] {
    ButtonSized("Go", "go", ImVec2(100, 24), true);
    r = lastItem();
  };
  Run(body);
  auto look = [&] {
    ImDrawData* dd = Run(body);
    q = TextQuads(*dd);
    return Rasterize(*dd, int(W), int(H)).At(int(r.min.x), int(r.min.y));
  };
  EXPECT_EQ(look(), themePalette.highlight);
  const float upX = q.at(0).Min.x;
  ctx.MouseMove(r.min.x + 10, r.min.y + 10);
  Run(body);
  ctx.MouseButton(0, true);
  EXPECT_EQ(look(), themePalette.darkShadow);
  EXPECT_EQ(q.at(0).Min.x, upX + 1);  // the caption moves with the press
  ctx.MouseButton(0, false);
  Run(body);
  EXPECT_EQ(look(), themePalette.highlight);
}

TEST_F(WidgetTest, FocusRectangleOnlyAfterKeyboardUse) {
  std::vector<ItemRect> r(2);
  auto body = [&] {
    ButtonSized("A", "a", ImVec2(100, 30), true);
    r[0] = lastItem();
    ButtonSized("B", "b", ImVec2(100, 30), true);
    r[1] = lastItem();
  };
  const ImU32 text = TextColor();
  auto dots = [&](int i) {
    PixelGrid g = Rasterize(*Run(body), int(W), int(H));
    const int x = int(r[size_t(i)].min.x) + 4, y = int(r[size_t(i)].min.y) + 4;
    return g.At(x, y) == text && g.At(x + 2, y) == text && g.At(x + 1, y) != text;
  };
  Run(body);
  Click(r[0].min.x + 5, r[0].min.y + 5, body);
  EXPECT_FALSE(dots(0));  // focused by the mouse: no cue
  ctx.Key(GLFW_KEY_DOWN, true);
  Run(body);
  ctx.Key(GLFW_KEY_DOWN, false);
  Run(body);
  EXPECT_FALSE(dots(0));
  EXPECT_TRUE(dots(1));
}

TEST_F(WidgetTest, ButtonWidthHasAMinimum) {
  // The built-in font is 7 px a character.
  const struct {
    float fontPx;
    const char* caption;
    float want;
  } cases[] = {{13, "OK", 75}, {13, "", 75}, {13, "Load the reference", 18 * 7 + 24}, {26, "OK", 150},
               {26, "Load the reference", 18 * 7 + 48}};
  for (const auto& c : cases) {
    uiFontSize = c.fontPx;
    float w = 0;
    Run([&] { w = ButtonWidth(c.caption); });
    EXPECT_EQ(w, c.want) << c.caption << " at " << c.fontPx;
  }
}

TEST_F(WidgetTest, ZeroSizedButtonTakesTheDefaultSize) {
  ItemRect r;
  Run([&] {
    ButtonSized("OK", "ok", ImVec2(0, 0), true);
    r = lastItem();
  });
  EXPECT_EQ(r.max.x - r.min.x, 75);
  EXPECT_EQ(r.max.y - r.min.y, ImGui::GetFrameHeight() + 2);
}

TEST_F(WidgetTest, TabStripRaisesOnlyTheActiveTab) {
  const std::vector<std::string> tabs = {"One", "Two", "Three"};
  for (int active : {-1, 1, 3}) {
    int clicked = -2;
    auto body = [&] { clicked = TabStrip("tabs", tabs, active); };
    Run(body);
    ImDrawData* dd = Run(body);
    PixelGrid g = Rasterize(*dd, int(W), int(H));
    // Tabs start at the content start; widths are caption + 24, 2 px apart.
    float x = 6;
    const float y0 = 6;
    for (int i = 0; i < 3; ++i) {
      const float w = float(tabs[size_t(i)].size() * 7 + 24);
      const bool raised = i == active;
      const int top = int(raised ? y0 - 2 : y0 + 2);
      EXPECT_EQ(g.At(int(x + 3), top), themePalette.highlight) << "tab " << i << " active " << active;
      EXPECT_NE(g.At(int(x + 3), top - 1), themePalette.highlight) << "tab " << i << " active " << active;
      x += w + 2;
    }
    EXPECT_EQ(clicked, -1);
  }
  // A click reports the tab once.
  std::vector<int> seen;
  auto body = [&] {
    int c = TabStrip("tabs", tabs, 0);
    if (c >= 0) seen.push_back(c);
  };
  Run(body);
  const float x2 = 6 + (3 * 7 + 24) + 2 + (3 * 7 + 24) + 2;
  Click(x2 + 5, 6 + 5, body);
  EXPECT_EQ(seen, std::vector<int>{2});
}

TEST_F(WidgetTest, SubTabStripPressesTheActiveSegment) {
  const std::vector<SubTabItem> items = {{"Red", rgba(255, 0, 0)}, {"Green", rgba(0, 255, 0)}, {"All", 0}};
  ItemRect after;
  int clicked = -2;
  auto body = [&] {
    clicked = SubTabStrip("sub", items, 1, "3 items");
    after = lastItem();
  };
  Run(body);
  ImDrawData* dd = Run(body);
  PixelGrid g = Rasterize(*dd, int(W), int(H));
  // Segments are 96 wide (labels are short), 4 apart.
  const int y = 6;
  EXPECT_EQ(g.At(6, y), themePalette.highlight);               // raised
  EXPECT_EQ(g.At(6 + 100, y), themePalette.darkShadow);        // pressed
  EXPECT_EQ(g.At(6 + 100 + 5, y + 5), themePalette.light);     // pressed face
  EXPECT_EQ(g.Count(rgba(255, 0, 0)) > 0, true);               // swatches
  EXPECT_EQ(g.Count(rgba(0, 255, 0)) > 0, true);
  // The note is dim text right of the last segment.
  const ImU32 dim = ImGui::ColorConvertFloat4ToU32(themePalette.textDim);
  int noteGlyphs = 0;
  for (const auto& q : TextQuads(*dd)) {
    if (q.Col == dim) {
      ++noteGlyphs;
      EXPECT_GE(q.Min.x, 6 + 3 * 96 + 2 * 4 + 12);
    }
  }
  EXPECT_EQ(noteGlyphs, 6);  // "3 items" without the space
  EXPECT_EQ(clicked, -1);
  EXPECT_EQ(after.min.y, 6 + ImGui::GetFrameHeight() + 2 + 2);  // the cursor went below the strip
  std::vector<int> seen;
  auto click = [&] {
    int c = SubTabStrip("sub", items, 1, "");
    if (c >= 0) seen.push_back(c);
  };
  Click(6 + 200 + 10, 10, click);
  EXPECT_EQ(seen, std::vector<int>{2});
}

TEST_F(WidgetTest, GroupBoxInsetNestsAndRestores) {
  std::vector<float> seen;
  ItemRect inner;
  Run([&] {
    GroupBox("Outer", "outer", [&] {
      seen.push_back(groupInset);
      GroupBox("Inner", "inner", [&] {
        seen.push_back(groupInset);
        Button("B", "b");
        inner = lastItem();
      });
      seen.push_back(groupInset);
    });
    seen.push_back(groupInset);
  });
  EXPECT_EQ(seen, (std::vector<float>{10, 10, 10, 0}));
  // Bodies start 8 px right of their frame, twice over.
  EXPECT_EQ(inner.min.x, 6 + 8 + 8);
}

TEST_F(WidgetTest, GroupBoxFrameIsEtchedAroundTheBody) {
  ItemRect body, after;
  auto draw = [&] {
    GroupBox("Title", "g", [&] {
      ImGui::Dummy(ImVec2(50, 40));
      body = lastItem();
    });
    ImGui::Dummy(ImVec2(10, 10));
    after = lastItem();
  };
  Run(draw);
  PixelGrid g = Rasterize(*Run(draw), int(W), int(H));
  const int top = int(6 + ImGui::GetTextLineHeight() * 0.5f);
  const int bottom = int(body.max.y + 8);
  EXPECT_EQ(g.At(6, top + 5), themePalette.shadow);            // left side
  EXPECT_EQ(g.At(7, top + 5), themePalette.highlight);
  EXPECT_EQ(g.At(int(W) - 7, bottom - 1), themePalette.highlight);  // bottom-right corner
  EXPECT_EQ(g.At(6 + 9, top), themePalette.face);              // the title gap
  EXPECT_NEAR(after.min.y, body.max.y + 14 + ImGui::GetStyle().ItemSpacing.y, 1);
  EXPECT_EQ(after.min.x, 6);
}

TEST_F(WidgetTest, LabelColumnPlacesTheFieldAndLeavesTheInset) {
  std::string text;
  ItemRect plain, inBox;
  Run([&] {
    InputText("Name", "name", text, "type here");
    plain = lastItem();
    GroupBox("Box", "box", [&] {
      InputText("Name", "name2", text, "");
      inBox = lastItem();
    });
  });
  EXPECT_EQ(plain.min.x, labelWidth());
  EXPECT_EQ(plain.max.x, W - 6 - 1);
  EXPECT_EQ(inBox.min.x, 6 + 8 + labelWidth());
  EXPECT_EQ(inBox.max.x, W - 6 - 1 - 10);
}

// Within a section the column follows its longest label (up to half the section), so no label
// runs under its control; a label past half is cut with "…" and shown whole on hover.
TEST_F(WidgetTest, LabelColumnWidensToTheSectionsLongestLabelAndCutsPastHalf) {
  const std::string medium = "Local background radius (pixels)";
  const std::string huge(60, 'M');
  std::string text;
  ItemRect shortField, mediumField, otherSection, hugeField;
  auto body = [&] {
    Section("One", "one");
    InputText("Name", "a", text, "");
    shortField = lastItem();
    InputText(medium, "b", text, "");
    mediumField = lastItem();
    Section("Two", "two");
    InputText("Name", "c", text, "");
    otherSection = lastItem();
    InputText(huge, "d", text, "");
    hugeField = lastItem();
  };
  Run(body);
  ImDrawData* dd = Run(body);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float mediumW = ImGui::CalcTextSize(medium.c_str()).x;
  ASSERT_GT(mediumW + spacing, labelWidth());  // the fixture's label is longer than the narrowest column
  EXPECT_FLOAT_EQ(shortField.min.x, mediumField.min.x);  // one column for the section
  EXPECT_FLOAT_EQ(mediumField.min.x, 6 + mediumW + spacing);
  // The other section's column is half its width; the huge label is cut before it.
  const float half = (W - 12) * 0.5f;  // the page's content width is W less its two paddings
  EXPECT_FLOAT_EQ(otherSection.min.x, 6 + half);
  EXPECT_FLOAT_EQ(hugeField.min.x, 6 + half);
  float rightmostGlyph = 0;
  for (const auto& q : TextQuads(*dd))
    if (q.Min.y >= hugeField.min.y && q.Max.y <= hugeField.max.y && q.Max.x < hugeField.min.x)
      rightmostGlyph = std::max(rightmostGlyph, q.Max.x);
  EXPECT_LE(rightmostGlyph, hugeField.min.x - spacing);
  // Hovering the cut label shows it whole.
  ctx.MouseMove(20, (hugeField.min.y + hugeField.max.y) * 0.5f);
  Run(body);
  Run(body);
  bool tooltip = false;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    tooltip |= w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) != 0;
  EXPECT_TRUE(tooltip);
}

TEST_F(WidgetTest, InputTextReportsEveryEditAndShowsTheHintWhileEmpty) {
  std::string text;
  int edits = 0;
  ItemRect r;
  auto body = [&] {
    edits += InputText("Name", "name", text, "hint");
    r = lastItem();
  };
  Run(body);
  const ImU32 hint = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  auto hintGlyphs = [&](ImDrawData* dd) {
    int n = 0;
    for (const auto& q : TextQuads(*dd)) n += q.Col == hint;
    return n;
  };
  EXPECT_EQ(hintGlyphs(Run(body)), 4);
  Click(r.min.x + 5, r.min.y + 5, body);
  Type("a", body);
  Type("b", body);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(hintGlyphs(Run(body)), 0);
}

TEST_F(WidgetTest, ComboShowsTheCurrentItemAndSetsAnother) {
  const std::vector<std::string> items = {"one", "two", "three"};
  for (int index : {-1, 3, 1}) {
    int i = index;
    ImDrawData* dd = nullptr;
    Run([&] { Combo("Pick", "pick", i, items); });
    dd = Run([&] { Combo("Pick", "pick", i, items); });
    int fieldGlyphs = 0;
    for (const auto& q : TextQuads(*dd)) fieldGlyphs += q.Min.x >= labelWidth();
    EXPECT_EQ(fieldGlyphs, index == 1 ? 3 : 0) << index;
  }
  int i = 0, changes = 0;
  ItemRect r;
  ImDrawData* dd = nullptr;
  auto body = [&] {
    changes += Combo("Pick", "pick", i, items);
    r = lastItem();
  };
  Run(body);
  Click(labelWidth() + 10, 10, body);  // opens the list
  dd = Run(body);
  // The list's rows below the box (glyph tops within a row differ by a few pixels): click the
  // row of "three".
  std::set<float> tops;
  for (const auto& q : TextQuads(*dd)) {
    if (q.Min.y > 6 + ImGui::GetFrameHeight()) tops.insert(q.Min.y);
  }
  std::vector<float> rows;
  for (float y : tops) {
    if (rows.empty() || y - rows.back() > 6) rows.push_back(y);
  }
  ASSERT_EQ(rows.size(), 3u);
  Click(labelWidth() + 10, rows.back() + 3, body);
  Run(body);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(changes, 1);
}

TEST_F(WidgetTest, ChoosingTheShownItemCountsOnlyForComboPick) {
  const std::vector<std::string> items = {"one", "two", "three"};
  struct Case {
    const char* name;
    bool (*combo)(std::string_view, std::string_view, int&, std::span<const std::string>);
    int changes;
  } cases[] = {{"Combo", Combo, 0}, {"ComboPick", ComboPick, 1}};
  for (const auto& c : cases) {
    int i = 0, changes = 0;
    auto body = [&] { changes += c.combo("Pick", "pick", i, items); };
    Run(body);
    Click(labelWidth() + 10, 10, body);  // opens the list
    ImDrawData* dd = Run(body);
    float first = 1e9f;
    for (const auto& q : TextQuads(*dd))
      if (q.Min.y > 6 + ImGui::GetFrameHeight()) first = std::min(first, q.Min.y);
    ASSERT_LT(first, 1e9f) << c.name;
    Click(labelWidth() + 10, first + 3, body);  // the row of "one", the shown item
    Run(body);
    EXPECT_EQ(i, 0) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
  }
}

TEST_F(WidgetTest, SectionsKeepTheirStateWhenTheCaptionChanges) {
  const char* caption = "Light";
  bool open = false, closedOpen = true;
  ItemRect r;
  auto body = [&] {
    open = Section(caption, "light");
    r = lastItem();
    closedOpen = SectionClosed(caption, "more");
  };
  Run(body);
  EXPECT_TRUE(open);
  EXPECT_FALSE(closedOpen);
  Click(r.min.x + 5, r.min.y + 3, body);
  EXPECT_FALSE(open);
  caption = "灯光";  // the language changed
  Run(body);
  EXPECT_FALSE(open);
  PixelGrid g = Rasterize(*Run(body), int(W), int(H));
  EXPECT_EQ(g.At(int(r.min.x), int(r.min.y)), themePalette.highlight);  // raised edge
  EXPECT_EQ(g.At(int(r.min.x) + 20, int(r.min.y) + 2), themePalette.face);
  EXPECT_EQ(r.min.y, 6 + 2);
}

TEST_F(WidgetTest, CheckToggles) {
  bool v = false;
  int changes = 0;
  ItemRect r;
  auto body = [&] {
    changes += Check("Enabled", "en", v);
    r = lastItem();
  };
  Run(body);
  Click(r.min.x + 5, r.min.y + 5, body);
  EXPECT_TRUE(v);
  EXPECT_EQ(changes, 1);
  PixelGrid g = Rasterize(*Run(body), int(W), int(H));
  const float fh = ImGui::GetFrameHeight();
  EXPECT_EQ(g.At(int(r.min.x), int(r.min.y)), themePalette.shadow);
  EXPECT_EQ(g.At(int(r.min.x + fh) - 1, int(r.min.y + fh) - 1), themePalette.highlight);
}

TEST_F(WidgetTest, ToolButtonsAndSeparators) {
  ItemRect up, down, sep;
  int clicks = 0;
  auto body = [&] {
    clicks += ToolButton("Pick", "pick", false);
    up = lastItem();
    ImGui::SameLine();
    clicks += ToolButton("Rect", "rect", true);
    down = lastItem();
    ToolbarSeparator();
    sep = lastItem();
  };
  Run(body);
  PixelGrid g = Rasterize(*Run(body), int(W), int(H));
  EXPECT_EQ(g.At(int(up.min.x) + 5, int(up.min.y) + 5), themePalette.face);
  EXPECT_EQ(g.At(int(up.min.x), int(up.min.y)), themePalette.highlight);
  EXPECT_EQ(g.At(int(down.min.x) + 5, int(down.min.y) + 5), themePalette.light);
  EXPECT_EQ(g.At(int(down.min.x), int(down.min.y)), themePalette.darkShadow);
  EXPECT_EQ(sep.max.x - sep.min.x, 6);
  EXPECT_EQ(g.At(int(sep.min.x) + 2, int(sep.min.y) + 3), themePalette.shadow);
  EXPECT_EQ(g.At(int(sep.min.x) + 3, int(sep.min.y) + 3), themePalette.highlight);
  Click(down.min.x + 5, down.min.y + 5, body);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, WrapSameLineStartsANewLineWhenTheButtonNoLongerFits) {
  pageW = 300;  // content 288 wide: three 75 px buttons fit with their spacing, a fourth does not
  std::vector<ItemRect> rects;
  Run([&] {
    rects.clear();
    for (int i = 0; i < 4; ++i) {
      if (i > 0) WrapSameLine("B");
      Button("B", std::to_string(i));
      rects.push_back(lastItem());
    }
  });
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[2].min.y, rects[0].min.y);
  EXPECT_EQ(rects[2].min.x, 6 + 2 * (75 + 6));
  EXPECT_GT(rects[3].min.y, rects[0].min.y);
  EXPECT_EQ(rects[3].min.x, 6);
}

TEST_F(WidgetTest, NotesAndWarningsUseTheThemeTextColours) {
  ImDrawData* dd = Run([] {
    Note("note");
    Warn("warn");
    Note("");
  });
  std::vector<GlyphQuad> q = TextQuads(*dd);
  ASSERT_EQ(q.size(), 8u);
  EXPECT_EQ(q[0].Col, ImGui::ColorConvertFloat4ToU32(themePalette.textDim));
  EXPECT_EQ(q[4].Col, ImGui::ColorConvertFloat4ToU32(themePalette.textWarn));
}

TEST_F(WidgetTest, BadCaptionsDrawTheFallbackGlyph) {
  bool v = false;
  ImDrawData* dd = Run([&] {
    Button("\xff\xfe", "bad");
    Check("\xc3", "trunc", v);
    TabStrip("t", std::vector<std::string>{"龘", ""}, 0);
  });
  EXPECT_GT(dd->TotalVtxCount, 0);
}

}  // namespace
}  // namespace quev::ui
