// The bench's verdict banners and overlay legend in a real window on the tests' X server, read
// back from the rendered frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "app/align/align_panel.hpp"
#include "app/colors.hpp"
#include "imgui.h"
#include "ui/glfw_backend.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/units.hpp"
#include "ui/viewer.hpp"

namespace quev::app::align {
namespace {

struct rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const rgb&) const = default;
};

rgb of(ImU32 c) { return {int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)}; }

TEST(BenchWindow, BannerColoursAndTheLegendCorner) {
  auto display = ui::testing::TestDisplay::Get();
  ASSERT_TRUE(display) << display.error().Message();
  auto made = ui::GlfwBackend::Create({960, 480, "bench", false});
  ASSERT_TRUE(made) << made.error().Message();
  ui::GlfwBackend& w = **made;
  w.SetSwapInterval(0);
  ui::Viewer viewer(&w);
  ui::RGBABuffer pic = ui::GetRGBA(size_t(200) * 100 * 4);
  pic.assign(pic.size(), 200);
  viewer.SetImage(200, 100, std::move(pic));

  const struct {
    const char* level;
    const char* text;
    ImU32 fill, ink;
  } banners[] = {{"ok", "OK  aligned", 0xff00c000, 0xff000000},
                 {"manual", "MANUAL  check by hand", 0xff00d8ff, 0xff000000},
                 {"ng", "NG  alignment failed", 0xff0000ff, 0xffffffff}};
  std::array<ImVec4, 3> rects{};  // x0, y0, x1, y1
  ImVec2 canvasMax{};
  int frames = 0;
  std::expected<ui::RGBFrame, common::Error> read = std::unexpected(common::Error("not read"));
  w.SetAfterRenderHook([&] {
    if (++frames < 3) return;  // the viewer fits its picture on the first frames
    read = w.ReadBackBuffer();
    w.RequestClose();
  });
  w.Run([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 480));
    ImGui::Begin("banners", nullptr, ImGuiWindowFlags_NoDecoration);
    for (size_t i = 0; i < 3; ++i) {
      const ImVec2 p = ImGui::GetCursorScreenPos();
      VerdictBanner(banners[i].level, banners[i].text);
      rects[i] = ImVec4(p.x, p.y, p.x + ImGui::GetItemRectSize().x, ImGui::GetItemRectMax().y);
    }
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(420, 0));
    ImGui::SetNextWindowSize(ImVec2(520, 480));
    ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
    viewer.Draw(
        [&](ui::Overlay& o) {
          drawLegend(o, {{colGrey, "Design position"}, {colCyan, "True position"}});
          canvasMax = o.Max;
        },
        {});
    ImGui::End();
  });
  ASSERT_TRUE(read) << read.error().Message();
  auto at = [&](int x, int y) {
    const uint8_t* p = read->Pix.data() + (size_t(y) * size_t(read->W) + size_t(x)) * 3;
    return rgb{p[0], p[1], p[2]};
  };
  for (size_t i = 0; i < 3; ++i) {
    const ImVec4 r = rects[i];
    const int midY = int((r.y + r.w) / 2);
    EXPECT_EQ(at(int(r.x) + 6, midY), of(banners[i].fill)) << banners[i].level;
    // Glyph pixels near the text colour (the scaled glyphs are smoothed), none near the other one.
    const rgb want = of(banners[i].ink), other = of(banners[i].ink ^ 0x00ffffff);
    auto near = [](rgb a, rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 90; };
    int ink = 0, wrong = 0;
    for (int y = int(r.y) + 3; y < int(r.w) - 3; ++y)
      for (int x = int(r.x) + 3; x < int(r.z) - 3; ++x) {
        ink += near(at(x, y), want);
        wrong += near(at(x, y), other);
      }
    EXPECT_GT(ink, 40) << banners[i].level;
    EXPECT_EQ(wrong, 0) << banners[i].level;
  }
  // The box's lower right corner sits 8u inside the canvas's: darkened just inside, not outside.
  const int cx = int(canvasMax.x - ui::sc(8)), cy = int(canvasMax.y - ui::sc(8));
  const rgb inside = at(cx - 2, cy - 2), right = at(cx + 2, cy - 2), below = at(cx - 2, cy + 2);
  EXPECT_LT(inside.r, right.r);
  EXPECT_LT(inside.r, below.r);
  EXPECT_NEAR(inside.r, right.r * 105 / 255, 2);
}

}  // namespace
}  // namespace quev::app::align
