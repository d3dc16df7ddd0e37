// The light and dark themes: palette records, style sizes and library colours.
#include "ui/theme.hpp"

#include "ui/units.hpp"

namespace quev::ui {

ThemeColors themePalette;

namespace {

// The palette as its table reads: field, light, dark.
struct PackedRow {
  ImU32 ThemeColors::*field;
  ImU32 light, dark;
};
struct TextRow {
  ImVec4 ThemeColors::*field;
  ImU32 light, dark;  // stored as floats, each byte / 255
};

constexpr PackedRow kPacked[] = {
    {&ThemeColors::viewerBg, rgba(128, 128, 128), rgba(43, 43, 43)},
    {&ThemeColors::viewerBorder, rgba(64, 64, 64), rgba(16, 16, 16)},
    {&ThemeColors::plotBg, rgba(255, 255, 255), rgba(0, 0, 0)},
    {&ThemeColors::plotGrid, rgba(192, 192, 192), rgba(30, 58, 30)},
    {&ThemeColors::plotBar, rgba(0, 0, 128), rgba(0, 192, 0)},
    {&ThemeColors::plotMark, rgba(255, 0, 0), rgba(255, 255, 0)},
    {&ThemeColors::face, rgba(212, 208, 200), rgba(58, 58, 58)},
    {&ThemeColors::highlight, rgba(255, 255, 255), rgba(112, 112, 112)},
    {&ThemeColors::light, rgba(232, 229, 222), rgba(84, 84, 84)},
    {&ThemeColors::shadow, rgba(128, 128, 128), rgba(24, 24, 24)},
    {&ThemeColors::darkShadow, rgba(64, 64, 64), rgba(8, 8, 8)},
    {&ThemeColors::window, rgba(255, 255, 255), rgba(28, 28, 28)},
    {&ThemeColors::selection, rgba(10, 36, 106), rgba(29, 52, 97)},
    {&ThemeColors::selectionText, rgba(255, 255, 255), rgba(255, 255, 255)},
    {&ThemeColors::caption, rgba(10, 36, 106), rgba(29, 52, 97)},
    {&ThemeColors::captionGradient, rgba(166, 202, 240), rgba(70, 100, 150)},
    {&ThemeColors::captionText, rgba(255, 255, 255), rgba(255, 255, 255)},
    {&ThemeColors::disabledText, rgba(108, 108, 108), rgba(140, 140, 140)},
    {&ThemeColors::disabledEngrave, rgba(255, 255, 255), rgba(24, 24, 24)},
};

constexpr TextRow kText[] = {
    {&ThemeColors::textDim, rgba(64, 64, 64), rgba(168, 168, 168)},
    {&ThemeColors::textWarn, rgba(128, 96, 0), rgba(224, 176, 48)},
    {&ThemeColors::textOK, rgba(0, 128, 0), rgba(60, 200, 60)},
    {&ThemeColors::textErr, rgba(192, 0, 0), rgba(255, 80, 80)},
};

ThemeColors paletteFor(bool light) {
  ThemeColors p;
  for (const auto& r : kPacked) p.*r.field = light ? r.light : r.dark;
  for (const auto& r : kText) p.*r.field = PaletteVec4(light ? r.light : r.dark);
  return p;
}

struct LibColor {
  ImGuiCol col;
  ImU32 light, dark;  // packed; alpha carried in the top byte
};

// The library colours follow the palette where the look shares them.
void setLibraryColors(ImVec4* c, const ThemeColors& p, bool light) {
  const ImU32 face = p.face, faceLight = p.light, line = p.shadow, field = p.window, sel = p.selection;
  const LibColor table[] = {
      {ImGuiCol_Text, rgba(0, 0, 0), rgba(224, 224, 224)},
      {ImGuiCol_TextDisabled, rgba(128, 128, 128), rgba(130, 130, 130)},
      {ImGuiCol_WindowBg, face, face},
      {ImGuiCol_ChildBg, face, face},
      {ImGuiCol_PopupBg, face, face},
      {ImGuiCol_Border, line, line},
      {ImGuiCol_BorderShadow, rgba(0, 0, 0, 0), rgba(0, 0, 0, 0)},
      {ImGuiCol_FrameBg, field, field},
      {ImGuiCol_FrameBgHovered, field, field},
      {ImGuiCol_FrameBgActive, field, field},
      {ImGuiCol_TitleBg, face, face},
      {ImGuiCol_TitleBgActive, face, face},
      {ImGuiCol_TitleBgCollapsed, face, face},
      {ImGuiCol_MenuBarBg, face, face},
      {ImGuiCol_ScrollbarBg, faceLight, faceLight},
      {ImGuiCol_ScrollbarGrab, face, face},
      {ImGuiCol_ScrollbarGrabHovered, face, face},
      {ImGuiCol_ScrollbarGrabActive, face, face},
      {ImGuiCol_CheckMark, rgba(0, 0, 0), rgba(224, 224, 224)},
      {ImGuiCol_SliderGrab, face, face},
      {ImGuiCol_SliderGrabActive, faceLight, faceLight},
      {ImGuiCol_Button, face, face},
      {ImGuiCol_ButtonHovered, face, face},
      {ImGuiCol_ButtonActive, face, face},
      {ImGuiCol_Header, rgba(166, 184, 214), sel},
      {ImGuiCol_HeaderHovered, rgba(186, 202, 228), sel},
      {ImGuiCol_HeaderActive, rgba(150, 170, 205), sel},
      {ImGuiCol_Separator, line, line},
      {ImGuiCol_TableHeaderBg, face, face},
      {ImGuiCol_TableBorderStrong, line, line},
      {ImGuiCol_TableBorderLight, line, line},
  };
  for (const auto& e : table) c[e.col] = PaletteVec4(light ? e.light : e.dark);
  ImVec4 selected = PaletteVec4(sel);
  selected.w = 0.6f;
  c[ImGuiCol_TextSelectedBg] = selected;
  c[ImGuiCol_TableRowBgAlt] = light ? ImVec4(0, 0, 0, 0.04f) : ImVec4(1, 1, 1, 0.03f);
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.3f);
}

}  // namespace

ImVec4 PaletteVec4(ImU32 c) {
  return ImVec4(float(c & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float((c >> 16) & 255) / 255.0f,
                float((c >> 24) & 255) / 255.0f);
}

ImU32 TextColor() { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]); }

void ApplyTheme(std::string_view name) {
  const bool light = name == "light";
  ImGuiStyle& s = ImGui::GetStyle();
  if (light) {
    ImGui::StyleColorsLight(&s);
  } else {
    ImGui::StyleColorsDark(&s);
  }
  s.WindowRounding = s.ChildRounding = s.FrameRounding = s.PopupRounding = 0;
  s.ScrollbarRounding = s.GrabRounding = s.TabRounding = 0;
  s.WindowBorderSize = s.ChildBorderSize = s.FrameBorderSize = s.PopupBorderSize = 1;
  s.WindowPadding = ImVec2(sc(6), sc(6));
  s.FramePadding = ImVec2(sc(4), sc(3));
  s.ItemSpacing = ImVec2(sc(6), sc(4));
  s.ScrollbarSize = sc(16);
  s.GrabMinSize = sc(11);
  s.WindowMinSize = ImVec2(8, 8);
  const ThemeColors p = paletteFor(light);
  setLibraryColors(s.Colors, p, light);
  themePalette = p;
}

}  // namespace quev::ui
