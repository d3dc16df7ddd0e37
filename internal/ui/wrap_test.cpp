// Line breaks of mixed Chinese, Korean and Latin text at fixed widths.
#include "ui/wrap.hpp"

#include <gtest/gtest.h>

#include "ui/headless.hpp"

namespace quev::ui {
namespace {

// The built-in font is monospaced: every character, a missing one's box too, is 7 px wide at
// 13 px, so widths below count characters.
TEST(WrapText, BreaksBetweenCJKAndAtSpacesNeverInsideANumber) {
  HeadlessContext ctx;
  ctx.NewFrame();
  ImFont* font = ImGui::GetFont();
  ASSERT_FLOAT_EQ(font->CalcTextSizeA(13, 1e9f, 0, "ab").x, 14);
  const struct {
    const char* text;
    int chars;
    const char* want;
  } cases[] = {
      // Chinese: any two ideographs; a number and a Latin word stay whole.
      {"原始MEDIAN图像并生成", 8, "原始MEDIAN\n图像并生成"},
      {"最小 0.15 像素", 6, "最小\n0.15 像\n素"},
      {"约 2 个缺陷", 4, "约 2\n个缺陷"},
      // Closing punctuation stays with what it closes; an opening one with what follows.
      {"甲乙丙。丁", 3, "甲乙\n丙。丁"},
      {"甲乙（丙）", 3, "甲乙\n（丙）"},
      {"加载失败：文件", 4, "加载失\n败：文件"},
      // Korean: at spaces and between any two syllables, as Chinese.
      {"로드 실패: 파일", 4, "로드 실\n패: 파\n일"},
      {"다른창을열고", 4, "다른창을\n열고"},
      // English: at spaces only; a word longer than the line stays whole.
      {"the quick brown", 10, "the quick\nbrown"},
      {"a Median_0_1_0.tif b", 5, "a\nMedian_0_1_0.tif\nb"},
      // Line breaks of the text itself stay.
      {"ab\ncd ef", 4, "ab\ncd\nef"},
      {"fits", 10, "fits"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(font, 13, c.text, float(c.chars * 7)), c.want) << c.text;
  ctx.Render();
}

}  // namespace
}  // namespace quev::ui
