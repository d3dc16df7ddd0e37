// The bench's texts: the page's 93 keys and the view's table in three languages with the same
// placeholders, and every key the bench's code looks up present in all of them.
#include "app/align/bench_texts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/align/align_panel.hpp"
#include "app/defect/defect_texts.hpp"

namespace quev::app::align {
namespace {

std::set<std::string> placeholders(std::string_view s) {
  std::set<std::string> out;
  const std::string text(s);
  const std::regex re(R"(\{[a-z]+\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

std::set<std::string> keysOf(std::span<const ui::TextRow> rows) {
  std::set<std::string> keys;
  for (const auto& r : rows) {
    EXPECT_TRUE(keys.insert(std::string(r.Key)).second) << "twice: " << r.Key;
    EXPECT_FALSE(r.Zh.empty() || r.En.empty() || r.Ko.empty()) << r.Key;
    EXPECT_EQ(placeholders(r.Zh), placeholders(r.En)) << r.Key;
    EXPECT_EQ(placeholders(r.Ko), placeholders(r.En)) << r.Key;
  }
  return keys;
}

TEST(BenchTexts, PageTableHoldsItsNinetyThreeKeys) {
  const auto page = keysOf(benchTexts());
  EXPECT_EQ(page.size(), 93u);
  const auto view = keysOf(benchViewTexts());
  for (const auto& k : view) EXPECT_FALSE(page.contains(k)) << "in both tables: " << k;
  for (const char* k : {"tab.align", "align.needRois", "align.result.empty", "align.col.roi", "align.match.pyramid"})
    EXPECT_TRUE(page.contains(k)) << k;
}

TEST(BenchTexts, EveryKeyTheCodeLooksUpExists) {
  std::set<std::string> known = keysOf(benchTexts());
  known.merge(keysOf(benchViewTexts()));
  for (const auto& r : defect::warpTexts()) known.insert(std::string(r.Key));
  known.insert("common.error");  // the shell's
  const std::regex lookup(R"(T\("([a-z][a-zA-Z.\-]*)\"\s*[,)])");
  int found = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QUEV_SOURCE_DIR) + "/internal/app/align")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".cpp" || name.ends_with("_test.cpp") || name.starts_with("flow") ||
        name.starts_with("roi_editor"))
      continue;
    std::stringstream ss;
    ss << std::ifstream(e.path()).rdbuf();
    const std::string src = ss.str();
    for (auto it = std::sregex_iterator(src.begin(), src.end(), lookup); it != std::sregex_iterator(); ++it) {
      ++found;
      EXPECT_TRUE(known.contains((*it)[1].str())) << name << ": " << (*it)[1].str();
    }
  }
  EXPECT_GT(found, 100);
  // The keys put together at run time.
  for (const char* level : {"ok", "manual", "ng"}) {
    EXPECT_TRUE(known.contains(std::string("align.banner.") + level));
    EXPECT_TRUE(known.contains(std::string("align.level.") + level));
  }
  for (const char* j : {"correct", "missed", "false-alarm", "strict", "cautious"})
    EXPECT_TRUE(known.contains(std::string("align.truth.") + j)) << j;
  for (std::string_view kind : kViewKinds) EXPECT_TRUE(known.contains("align.view." + std::string(kind))) << kind;
  for (const char* code : {"flat", "low-ncc", "out-of-range"})
    EXPECT_TRUE(known.contains(std::string("align.match.") + code)) << code;
  for (const char* id : {"none", "slight", "severe", "lift", "camera"})
    EXPECT_TRUE(known.contains(std::string("warp.preset.") + id)) << id;
}

}  // namespace
}  // namespace quev::app::align
