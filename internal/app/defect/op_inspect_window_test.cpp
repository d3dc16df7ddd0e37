// The verdict banner as the GL renderer draws it on the tests' X server, light theme: the
// theme's OK green with black text, its NG red with white text, the column's width, 64 px at
// u = 1; and the renderer takes draw lists past 65,536 vertices.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "app/defect/board_fixture_test.hpp"
#include "app/defect/op_inspect.hpp"
#include "ui/glfw_backend.hpp"
#include "ui/testhelper/test_display.hpp"

namespace quev::app::defect {
namespace {

using Pixel = std::array<int, 3>;

class BannerWindowTest : public testing::BoardPageTest {
 protected:
  void SetUp() override {
    auto d = ui::testing::TestDisplay::Get();
    if (!d) GTEST_SKIP() << d.error().Message();
    BoardPageTest::SetUp();
  }
  void TearDown() override {
    layer.reset();
    BoardPageTest::TearDown();
  }
  std::unique_ptr<ui::GlfwBackend> layer;
};

TEST_F(BannerWindowTest, LightThemeBannersInTheirColoursAcrossTheColumn) {
  auto b = ui::GlfwBackend::Create({400, 300, "banner", false});
  ASSERT_TRUE(b) << b.error().Message();
  layer = std::move(*b);
  ui::ApplyTheme("light");
  SetLang("en");
  Align(alignDone);
  OpInspectPanel op(*app);
  auto ng = std::make_shared<inspect::Report>();
  ng->Defects.resize(1);
  const std::shared_ptr<const inspect::Report> reports[] = {std::make_shared<inspect::Report>(), ng};
  std::vector<ui::RGBFrame> shots;
  bool vtxOffset = false;
  int frame = 0;
  layer->SetSwapInterval(0);
  layer->SetAfterRenderHook([&] {
    // The first frames settle the fonts and the table widths; the third (OK) and the fourth
    // (NG) are read.
    if (frame >= 3) {
      auto f = layer->ReadBackBuffer();
      ASSERT_TRUE(f) << f.error().Message();
      shots.push_back(std::move(*f));
    }
    if (shots.size() == 2) layer->RequestClose();
  });
  layer->Run([&] {
    vtxOffset = ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset;
    dp->lastReport = reports[frame >= 3 ? 1 : 0];
    ++frame;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(340, 300));
    ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    op.DrawLeft();
    ImGui::End();
  });
  EXPECT_TRUE(vtxOffset) << "the renderer must draw lists of more than 65,536 vertices";
  ASSERT_EQ(shots.size(), 2u);
  const float pad = ImGui::GetStyle().WindowPadding.x;
  for (int i = 0; i < 2; ++i) {
    const ui::RGBFrame& s = shots[static_cast<size_t>(i)];
    auto at = [&](int x, int y) {
      const uint8_t* p = s.Pix.data() + (static_cast<size_t>(y) * static_cast<size_t>(s.W) + static_cast<size_t>(x)) * 3;
      return Pixel{p[0], p[1], p[2]};
    };
    const Pixel fill = i == 0 ? Pixel{0, 128, 0} : Pixel{192, 0, 0};
    const Pixel ink = i == 0 ? Pixel{0, 0, 0} : Pixel{255, 255, 255};
    // The banner's rows in the column 10 px inside its left end.
    const int x = static_cast<int>(pad) + 10;
    std::optional<int> top;
    int bottom = -1;
    for (int y = 0; y < s.H; ++y)
      if (at(x, y) == fill) {
        if (!top) top = y;
        bottom = y;
      }
    ASSERT_TRUE(top) << i;
    EXPECT_GE(bottom + 1 - *top, 60) << i;
    EXPECT_LE(bottom + 1 - *top, 64) << i;
    // Its middle row: fill from edge to edge of the column, and the text in the middle.
    const int mid = (*top + bottom) / 2;
    int left = -1, right = -1, inked = 0;
    for (int xx = 0; xx < s.W; ++xx) {
      if (at(xx, mid) == fill) {
        if (left < 0) left = xx;
        right = xx;
      }
    }
    for (int y = *top; y <= bottom; ++y)
      for (int xx = left; xx <= right; ++xx) inked += at(xx, y) == ink;
    EXPECT_GE(right + 1 - left, static_cast<int>(340 - 2 * pad) - 4) << i;
    EXPECT_LE(right + 1 - left, static_cast<int>(340 - 2 * pad)) << i;
    EXPECT_GT(inked, 40) << i << ": the verdict in its text colour";
  }
}

}  // namespace
}  // namespace quev::app::defect
