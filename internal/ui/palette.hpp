// The tool palette floating over the viewer's top right corner, and the interfaces pages
// implement to take part in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "imgui.h"
#include "ui/text_row.hpp"

namespace quev::ui {

class Viewer;

enum PaletteTool : int {
  PaletteNone = 0,
  PalettePick = 1,
  PaletteRect = 2,
  PaletteEllipse = 3,
  PalettePolygon = 4,
};

// A page's palette interface: which tools it supports and which is selected.
class PaletteHost {
 public:
  virtual ~PaletteHost() = default;
  virtual bool PaletteSupports(ui::PaletteTool tool) = 0;
  virtual ui::PaletteTool PaletteTool() = 0;
  virtual void SetPaletteTool(ui::PaletteTool tool) = 0;
};

// A page that can hide the palette altogether.
class PaletteHider {
 public:
  virtual ~PaletteHider() = default;
  virtual bool HidePalette() = 0;
};

// The palette's texts; the shell merges these into its tables.
inline constexpr TextRow paletteTexts[] = {
    {"menu.focus", "专注模式", "Focus mode", "집중 모드"},
    {"palette.tool.pick", "点选", "Pick", "선택"},
    {"palette.tool.rect", "矩形框", "Rectangle frame", "사각형 프레임"},
    {"palette.tool.ellipse", "椭圆框", "Ellipse frame", "타원 프레임"},
    {"palette.tool.polygon", "多边形框", "Polygon frame", "다각형 프레임"},
    {"palette.tool.focus", "专注模式 (F11)：隐藏两侧面板，放大中央图像",
     "Focus mode (F11): hide the side panels to enlarge the centre image",
     "집중 모드 (F11): 양쪽 패널을 숨기고 중앙 이미지를 확대"},
    {"palette.unsupported", "当前页面不支持该工具", "Not supported on this page", "이 페이지에서는 지원되지 않습니다"},
};

// What the palette needs of the active page and the shell for one frame.
struct PaletteContext {
  PaletteHost* host = nullptr;    // the page's palette interface, when it has one
  PaletteHider* hider = nullptr;  // the page's hide-palette check, when it has one
  bool focusView = false;
  std::function<std::string(std::string_view key)> T;  // the translated text of a key
  std::function<void()> toggleFocus;
};

// Palette geometry in screen pixels.
inline constexpr float kPaletteButton = 34;
inline constexpr float kPaletteW = 42, kPaletteH = 192;
// A smaller canvas shows no palette.
inline constexpr float kPaletteMinCanvasW = 58, kPaletteMinCanvasH = 208;

// Draws the palette over the viewer's last canvas; right after the viewer's Draw, in the
// same window.
void drawPalette(const Viewer& v, const PaletteContext& c);

// One 34 x 34 tool button; true only when enabled and clicked.
bool paletteButton(std::string_view id, PaletteTool tool, bool active, bool enabled);

// The tool's icon inside a button, moved by offset; the focus button's for any other tool.
void drawPaletteIcon(ImDrawList* dl, ImVec2 min, ImVec2 max, PaletteTool tool, ImU32 col, float offset);

// 6 px dashes every 10 px from the first point.
void dashLine(ImDrawList* dl, float x0, float y0, float x1, float y1, ImU32 col, float thickness);

}  // namespace quev::ui
