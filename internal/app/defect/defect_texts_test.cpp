// Every text of the defect page, the operator inspection page and the golden page in three
// languages with the same placeholders.
#include "app/defect/defect_texts.hpp"
#include "app/defect/op_inspect_texts.hpp"
#include "app/defect/rules_texts.hpp"
#include "app/defect/session_texts.hpp"
#include "app/defect/user_mask_texts.hpp"
#include "app/golden/golden_texts.hpp"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace quev::app::defect {
namespace {

std::multiset<std::string> Placeholders(std::string_view s) {
  std::multiset<std::string> out;
  const std::string text(s);
  static const std::regex re(R"(\{[A-Za-z0-9]+\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST(DefectTexts, EveryKeyHasThreeLanguagesWithTheSamePlaceholders) {
  struct Table {
    const char* name;
    std::span<const ui::TextRow> rows;
    size_t count;
    const char* prefix;
  } tables[] = {{"page", pageTexts(), 148, "defect."},
                {"explanation", explainTexts(), 13, "alignx."},
                {"capture", captureTexts(), 1, "defect."},
                {"rules", ruleTexts(), 18, "defect."},
                {"columns", columnTexts(), 24, "defect."},
                {"selection", selectionTexts(), 23, "defect."},
                {"misalignment", warpTexts(), 16, ""},
                {"exclusion regions", userMaskTexts(), 14, "defect.usermask."},
                {"operator inspection", opInspectTexts(), 25, ""},
                {"golden page", golden::goldenTexts(), 76, ""},
                {"manual", manualTexts(), 16, "defect."},
                {"session", sessionTexts(), 10, "defect."}};
  std::set<std::string_view> keys;
  for (const auto& t : tables) {
    EXPECT_EQ(t.rows.size(), t.count) << t.name;
    for (const auto& r : t.rows) {
      EXPECT_TRUE(keys.insert(r.Key).second) << "twice: " << r.Key;
      EXPECT_TRUE(r.Key.starts_with(t.prefix)) << r.Key;
      EXPECT_FALSE(r.Zh.empty() || r.En.empty() || r.Ko.empty()) << r.Key;
      EXPECT_EQ(Placeholders(r.Zh), Placeholders(r.En)) << r.Key;
      EXPECT_EQ(Placeholders(r.Ko), Placeholders(r.En)) << r.Key;
    }
  }
  for (const char* k : {"defect.align.off", "defect.align.working", "defect.align.done", "defect.align.failed"})
    EXPECT_TRUE(keys.contains(k)) << k;
}

}  // namespace
}  // namespace quev::app::defect
