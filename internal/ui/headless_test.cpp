// The headless context runs whole frames and feeds synthetic input to the GUI.
#include "ui/headless.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "ui/fake_backend.hpp"

namespace quev::ui {
namespace {

TEST(Headless, ClickReachesAButton) {
  HeadlessContext ctx(400, 300);
  int pressed = 0;
  ImVec2 at;
  auto body = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("w");
    if (ImGui::Button("b", ImVec2(100, 40))) ++pressed;
    at = ImGui::GetItemRectMin();
    ImGui::End();
  };
  ctx.Frame(body);
  ctx.MouseMove(at.x + 10, at.y + 10);
  ctx.Frame(body);
  ctx.MouseButton(0, true);
  ctx.Frame(body);
  ctx.MouseButton(0, false);
  ImDrawData* dd = ctx.Frame(body);
  EXPECT_EQ(pressed, 1);
  ASSERT_NE(dd, nullptr);
  EXPECT_GT(dd->TotalVtxCount, 0);
}

TEST(Headless, KeysUseGlfwCodes) {
  HeadlessContext ctx;
  ctx.Key(GLFW_KEY_F5, true);
  bool down = false;
  ctx.Frame([&] { down = ImGui::GetIO().KeysDown[GLFW_KEY_F5]; });
  EXPECT_TRUE(down);
  EXPECT_EQ(ctx.IO().KeyMap[ImGuiKey_Escape], GLFW_KEY_ESCAPE);
}

TEST(FakeBackend, TexturesAreCountedAndRefusedWhenTooLarge) {
  FakeBackend be;
  std::vector<uint8_t> px(4 * 4 * 4, 7);
  TextureID t = be.CreateTexture(px.data(), 4, 4);
  ASSERT_NE(t, nullptr);
  be.maxTexturePixels = 15;
  EXPECT_EQ(be.CreateTexture(px.data(), 4, 4), nullptr);
  be.DeleteTexture(t);
  EXPECT_TRUE(be.textures.empty());
  EXPECT_EQ(be.created, 1);
  EXPECT_EQ(be.deleted, 1);
}

}  // namespace
}  // namespace quev::ui
