// Theme choice, palette records and the library colours the look sets.
#include "ui/theme.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/headless.hpp"

namespace quev::ui {
namespace {

TEST(Theme, OnlyExactlyLightSelectsTheLightTheme) {
  HeadlessContext ctx;
  const struct {
    const char* name;
    ImU32 face;
  } cases[] = {{"light", rgba(212, 208, 200)}, {"dark", rgba(58, 58, 58)}, {"Light", rgba(58, 58, 58)},
               {"", rgba(58, 58, 58)},         {"light ", rgba(58, 58, 58)}};
  for (const auto& c : cases) {
    themePalette = {};
    ApplyTheme(c.name);
    EXPECT_EQ(themePalette.face, c.face) << '"' << c.name << '"';
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]), c.face) << c.name;
  }
}

TEST(Theme, TextColoursAreExactByteFractions) {
  HeadlessContext ctx;
  ApplyTheme("light");
  const ImVec4 w = themePalette.textWarn;
  EXPECT_EQ(w.x, 128 / 255.0f);
  EXPECT_EQ(w.y, 96 / 255.0f);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_EQ(w.w, 1.0f);
  ApplyTheme("dark");
  EXPECT_EQ(themePalette.textErr.y, 80 / 255.0f);
}

TEST(Theme, LibraryColoursOverThePreset) {
  HeadlessContext ctx;
  for (const char* name : {"light", "dark"}) {
    ApplyTheme(name);
    const ImVec4* c = ImGui::GetStyle().Colors;
    const ImVec4 dim = c[ImGuiCol_ModalWindowDimBg];
    EXPECT_EQ(dim.x + dim.y + dim.z, 0.0f) << name;
    EXPECT_EQ(dim.w, 0.3f) << name;
    EXPECT_EQ(c[ImGuiCol_BorderShadow].w, 0.0f) << name;
    EXPECT_EQ(c[ImGuiCol_TextSelectedBg].w, 0.6f) << name;
  }
  // Light: set entries and one the preset keeps (PlotLines is not part of the look).
  ImGuiStyle preset;
  ImGui::StyleColorsLight(&preset);
  ApplyTheme("light");
  const ImVec4* c = ImGui::GetStyle().Colors;
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(c[ImGuiCol_Header]), rgba(166, 184, 214));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(c[ImGuiCol_ScrollbarBg]), rgba(232, 229, 222));
  EXPECT_EQ(c[ImGuiCol_TableRowBgAlt].w, 0.04f);
  EXPECT_EQ(c[ImGuiCol_PlotLines].x, preset.Colors[ImGuiCol_PlotLines].x);
  EXPECT_EQ(TextColor(), rgba(0, 0, 0));
  ApplyTheme("dark");
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_HeaderActive]), rgba(29, 52, 97));
  EXPECT_EQ(TextColor(), rgba(224, 224, 224));
}

// Relative luminance of a packed colour (sRGB, red in the low byte).
double luminance(ImU32 c) {
  auto lin = [](unsigned v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c & 0xff) + 0.7152 * lin((c >> 8) & 0xff) + 0.0722 * lin((c >> 16) & 0xff);
}

TEST(Theme, DisabledCaptionsKeepThreeToOneOnTheButtonFace) {
  HeadlessContext ctx;
  for (const char* name : {"light", "dark"}) {
    ApplyTheme(name);
    const double a = luminance(themePalette.disabledText), b = luminance(themePalette.face);
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0) << name;
    EXPECT_NE(themePalette.disabledEngrave, themePalette.disabledText) << name << ": engraved";
  }
}

TEST(Theme, PackingPutsRedInTheLowByte) {
  EXPECT_EQ(rgba(1, 2, 3, 4), 0x04030201u);
  EXPECT_EQ(rgba(1, 2, 3), 0xff030201u);
  const ImVec4 v = PaletteVec4(rgba(255, 0, 51, 102));
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 51 / 255.0f);
  EXPECT_EQ(v.w, 102 / 255.0f);
}

}  // namespace
}  // namespace quev::ui
