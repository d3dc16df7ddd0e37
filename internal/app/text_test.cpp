// Text lookup: languages, fall-backs and placeholder filling over the shell's table.
#include "app/text.hpp"

#include <gtest/gtest.h>

#include "app/shell_texts.hpp"
#include "ui/tables.hpp"

namespace quev::app {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTexts();
    MergeShellTexts();
    Messages({{"only.zh", "仅中文"}, {"{a}", "{a}"}}, {{"{a}", "{a}"}}, {});
  }
  void TearDown() override { ResetTexts(); }
};

TEST_F(TextTest, EnglishLookupFillsPlaceholders) {
  SetLang("en");
  struct Case {
    std::string got, want;
  } cases[] = {
      {T("status.zoom", "pct", "150"), "Zoom 150%"},
      {T("common.error"), "Error: {msg}"},
      {T("status.loaded", "w", 1024, "h", 768, "ms", "35"), "Loaded 1024×768 · 35 ms"},
      {T("{a}", "a", "{b}", "b", "x"), "x"},                    // later pairs see earlier values
      {T("status.zoom", "pct", "150", "ms"), "Zoom 150%"},      // an unpaired last argument is ignored
      {T("status.zoom", 7, "x"), "Zoom {pct}%"},                // a name that is no text is the empty name
      {T("status.elapsed", "ms", 2.5, "x", true), "Elapsed 2.5 ms"},
      {T("status.zoom", "pct", "{pct}{pct}"), "Zoom {pct}{pct}%"},  // replaced text is not searched again
      {T("tab.light"), "Light & GV"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(TextTest, FallsBackToChineseThenTheKey) {
  SetLang("ko");
  EXPECT_EQ(T("only.zh"), "仅中文");
  EXPECT_EQ(T("no.such.key"), "no.such.key");
  EXPECT_EQ(T("common.error", "msg", "x"), "오류: x");
}

TEST_F(TextTest, LanguagesOutsideTheTablesChangeNothing) {
  SetLang("en");
  SetLang("fr");
  EXPECT_EQ(CurrentLang(), "en");
  SetLang("");
  EXPECT_EQ(CurrentLang(), "en");
  struct {
    const char* in;
    const char* want;
  } cases[] = {{"KO", "ko"}, {"En", "en"}, {"zh", "zh"}, {"fr", "zh"}, {"", "zh"}, {"english", "zh"}};
  for (const auto& c : cases) EXPECT_EQ(ParseLang(c.in), c.want) << c.in;
}

TEST_F(TextTest, ReportTablesFollowTheLanguage) {
  SetLang("ko");
  EXPECT_EQ(ui::TableLang(), "ko");
  SetLang("fr");
  EXPECT_EQ(ui::TableLang(), "ko");
  ResetTexts();
  EXPECT_EQ(ui::TableLang(), "zh");
}

TEST_F(TextTest, LaterTablesReplaceEarlierTexts) {
  SetLang("en");
  Messages({{"tab.align", "对位试验台"}}, {{"tab.align", "Align bench"}}, {{"tab.align", "정렬 시험대"}});
  EXPECT_EQ(T("tab.align"), "Align bench");
  SetLang("zh");
  EXPECT_EQ(T("tab.align"), "对位试验台");
  EXPECT_EQ(T("tab.defect"), "缺陷检出");
}

TEST_F(TextTest, ShellTableHasEveryKeyInEveryLanguage) {
  ResetTexts();
  MergeShellTexts();
  const auto all = AllTexts();
  EXPECT_EQ(all.size(), 3u * 40);
  SetLang("en");
  EXPECT_TRUE(T("msg.noModels", "msg", "M1").starts_with("No usable models found for machine M1.\n\n"));
}

}  // namespace
}  // namespace quev::app
