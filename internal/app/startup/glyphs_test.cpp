// Every character of the merged text tables has a glyph in the atlas built from them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/utf8.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"

namespace quev::app {
namespace {

TEST(Glyphs, EveryCharacterOfTheTablesHasOne) {
  int present = 0;
  for (const auto& f : ui::fontPaths()) present += std::filesystem::exists(f.Path) ? 1 : 0;
  if (present < 3) GTEST_SKIP() << "Debian font packages not installed";
  startup::StartUp();
  const std::vector<std::string> texts = AllTexts();
  ASSERT_FALSE(texts.empty());
  ui::HeadlessContext ctx(400, 300, [&] { ui::setupFonts(texts); });
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  int missing = 0;
  for (const auto& t : texts) {
    std::string_view s = t;
    while (!s.empty()) {
      auto [r, n] = common::DecodeRune(s);
      s.remove_prefix(n);
      if (r <= ' ') continue;  // line breaks and spaces are no glyphs to draw
      if (font->FindGlyphNoFallback(ImWchar(r)) == nullptr && ++missing < 10)
        ADD_FAILURE() << t << ": U+" << std::hex << unsigned(r);
    }
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace quev::app
