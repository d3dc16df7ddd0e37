#include "ui/palette.hpp"

#include <gtest/gtest.h>

#include <set>

#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/viewer.hpp"

namespace quev::ui {
namespace {

struct Host : PaletteHost, PaletteHider {
  std::set<ui::PaletteTool> supported;
  ui::PaletteTool current = PaletteNone;
  std::vector<ui::PaletteTool> set;
  bool hide = false;
  bool PaletteSupports(ui::PaletteTool t) override { return supported.contains(t); }
  ui::PaletteTool PaletteTool() override { return current; }
  void SetPaletteTool(ui::PaletteTool t) override { set.push_back(t); }
  bool HidePalette() override { return hide; }
};

// A viewer canvas of the given size at (100, 50) with the palette drawn over it.
struct Rig {
  HeadlessContext ctx{800, 600};
  Viewer v{nullptr};
  float w, h;
  Host host;
  bool withHost = true;
  int toggles = 0;
  std::vector<std::string> asked;

  Rig(float w, float h) : w(w), h(h) { ApplyTheme("light"); }

  void Frame() {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(100, 50));
      ImGui::SetNextWindowSize(ImVec2(w, h));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
      ImGui::Begin("##centre", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::PopStyleVar(2);
      v.Draw({}, {});
      PaletteContext c;
      c.host = withHost ? &host : nullptr;
      c.hider = withHost ? &host : nullptr;
      c.T = [this](std::string_view k) {
        asked.emplace_back(k);
        return std::string(k);
      };
      c.toggleFocus = [this] { ++toggles; };
      drawPalette(v, c);
      ImGui::End();
    });
  }

  ImGuiWindow* Palette() const {
    for (ImGuiWindow* win : ctx.Context()->Windows)
      if (win->Active && std::string_view(win->Name).find("##palette") != std::string_view::npos) return win;
    return nullptr;
  }

  // Centre of button i (0..3 tools, 4 focus) of a palette at the standard place.
  ImVec2 Button(int i) const {
    const float left = 100 + w - 50 + 4, top = 50 + 8 + 4;
    const float y = i < 4 ? top + i * 36 : top + 4 * 36 + 8;
    return ImVec2(left + 17, y + 17);
  }

  void Click(int i) {
    Frame();
    ctx.MouseMove(Button(i).x, Button(i).y);
    ctx.MouseButton(0, true);
    Frame();
    ctx.MouseButton(0, false);
    Frame();
  }
};

TEST(Palette, StandsInTheTopRightCornerOfALargeEnoughCanvas) {
  struct Case {
    float w, h;
    bool hidden, shown;
  } cases[] = {
      {57, 300, false, false}, {300, 207, false, false}, {58, 208, false, true}, {600, 400, false, true},
      {600, 400, true, false},
  };
  for (const auto& c : cases) {
    Rig r(c.w, c.h);
    r.host.hide = c.hidden;
    r.Frame();
    ImGuiWindow* p = r.Palette();
    ASSERT_EQ(p != nullptr, c.shown) << c.w << "x" << c.h;
    if (!p) continue;
    EXPECT_EQ(p->Pos.x, 100 + c.w - 50);
    EXPECT_EQ(p->Pos.y, 58);
    EXPECT_EQ(p->Size.x, 42);
    EXPECT_EQ(p->Size.y, 192);
  }
}

TEST(Palette, RelaysTheToolToThePage) {
  struct Case {
    const char* name;
    int button;
    std::vector<PaletteTool> set;
    int toggles;
  } cases[] = {
      {"active tool switches off", 1, {PaletteNone}, 0},
      {"supported tool is picked", 3, {PalettePolygon}, 0},
      {"unsupported tool does nothing", 0, {}, 0},
      {"focus button", 4, {}, 1},
  };
  for (const auto& c : cases) {
    Rig r(600, 400);
    r.host.supported = {PaletteRect, PalettePolygon};
    r.host.current = PaletteRect;
    r.Click(c.button);
    EXPECT_EQ(r.host.set, c.set) << c.name;
    EXPECT_EQ(r.toggles, c.toggles) << c.name;
  }
}

// Vertices in the text colour: the icons of enabled buttons.
int TextColoured(const Rig& r, float maxY) {
  int n = 0;
  const ImDrawList* dl = r.Palette()->DrawList;
  for (const ImDrawVert& v : dl->VtxBuffer)
    if (v.col == TextColor() && v.pos.y < maxY) ++n;
  return n;
}

TEST(Palette, WithoutAHostOnlyTheFocusButtonWorks) {
  Rig r(600, 400);
  r.withHost = false;
  for (int b = 0; b < 5; ++b) r.Click(b);
  EXPECT_EQ(r.toggles, 1);
  const float separator = r.Button(4).y - 17 - 8;
  EXPECT_EQ(TextColoured(r, separator), 0);  // engraved tool icons
  EXPECT_GT(TextColoured(r, 1e9f), 0);       // the focus icon

  Rig all(600, 400);
  all.host.supported = {PalettePick, PaletteRect, PaletteEllipse, PalettePolygon};
  all.Frame();
  EXPECT_GT(TextColoured(all, separator), 0);
}

TEST(Palette, TooltipsComeFromTheCaller) {
  Rig r(600, 400);
  r.host.supported = {PaletteRect};
  r.Frame();
  r.ctx.MouseMove(r.Button(0).x, r.Button(0).y);
  r.Frame();
  EXPECT_EQ(r.asked, (std::vector<std::string>{"palette.tool.pick", "palette.unsupported"}));
  r.asked.clear();
  r.ctx.MouseMove(r.Button(1).x, r.Button(1).y);
  r.Frame();
  EXPECT_EQ(r.asked, (std::vector<std::string>{"palette.tool.rect"}));
}

}  // namespace
}  // namespace quev::ui
