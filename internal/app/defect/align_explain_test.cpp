// The operator's explanation of an alignment outcome.
#include "app/defect/align_explain.hpp"

#include <gtest/gtest.h>

#include "app/defect/defect_texts.hpp"
#include "app/package.hpp"
#include "app/text.hpp"

namespace quev::app::defect {
namespace {

class ExplainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPackage();
    MergeTexts();
    SetLang("en");
  }
  void TearDown() override { SetLang("zh"); }
};

core::RoiMatch Box(std::string name, bool located, std::string reason = "") {
  core::RoiMatch m;
  m.Name = std::move(name);
  m.Located = located;
  m.Reason = std::move(reason);
  return m;
}

const char* kBoxesHint =
    "Move the boxes onto locations with clear edges or patterns (avoid large flat areas and do not place them "
    "against the image border), then press Confirm again.";
const char* kLightHint =
    "Check that the R/G/B light sources are all on, or switch to the red channel and press Confirm again; if that "
    "does not help, call an engineer.";

TEST_F(ExplainTest, TurnsAnOutcomeIntoOperatorLines) {
  auto lowNcc = [] {
    std::vector<core::RoiMatch> m;
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) m.push_back(Box(n, false, "low-ncc"));
    return m;
  };
  const core::AlignVerdictReason tooFew{"too-few-located", "定位不足"};
  const core::AlignVerdictReason residual{"residual-high", "残差过大"};
  struct Case {
    const char* name;
    std::string err;
    bool usable, rawFlat, tplFlat;
    int channel;
    std::vector<core::RoiMatch> matches;
    std::vector<core::AlignVerdictReason> reasons;
    int drawn;
    std::string want;
  } cases[] = {
      {"error only", "x", false, true, true, 0, lowNcc(), {tooFew}, 6, "Alignment error: x"},
      {"clean ok", "", true, false, false, 0, {Box("A", true), Box("B", true)}, {}, 2, ""},
      {"usable with cautions", "", true, false, false, 0, {}, {{"outlier", "离群"}, {"x", ""}, {"ambiguous", "歧义"}}, 3,
       "离群\n歧义"},
      {"six failed matches", "", false, false, false, 0, lowNcc(), {tooFew}, 6,
       std::string("You drew 6 box(es), but only 0 could be located in the red (R) channel capture; at least 2 are "
                   "required.\n6 box(es) (A、B、C、D…) do not match the design picture (similarity too low).\n") +
           kBoxesHint},
      {"dark channel", "", false, true, true, 1, lowNcc(), {tooFew}, 6,
       std::string("You drew 6 box(es), but only 0 could be located in the green (G) channel capture; at least 2 are "
                   "required.\nThe green (G) channel has no light: both the capture and the design picture are all "
                   "black (its light source is off).\n") +
           kLightHint},
      {"capture flat", "", false, true, false, 2, {Box("A", false, "flat")}, {}, 1,
       std::string("You drew 1 box(es), but only 0 could be located in the blue (B) channel capture; at least 2 are "
                   "required.\nThe blue (B) channel capture has almost no contrast (it may be all black: the light "
                   "source of this channel is off).\n") +
           kLightHint},
      {"groups in order flat, failed, out of range; one located lists no engine reason", "", false, false, false, 7,
       {Box("R", false, "out-of-range"), Box("A", true), Box("F", false, "flat"), Box("L", false, "weird")},
       {tooFew, residual}, 4,
       std::string("You drew 4 box(es), but only 1 could be located in the red (R) channel capture; at least 2 are "
                   "required.\n1 box(es) (F) sit on a location without contrast.\n1 box(es) (L) do not match the "
                   "design picture (similarity too low).\n1 box(es) (R) fall outside the image or the search "
                   "range.\n") +
           kBoxesHint},
      {"two located and a large residual", "", false, false, false, 0, {Box("A", true), Box("B", true)},
       {tooFew, residual}, 2,
       std::string("You drew 2 box(es), but only 2 could be located in the red (R) channel capture; at least 2 are "
                   "required.\n残差过大\n") +
           kBoxesHint},
  };
  for (const auto& c : cases) {
    AlignOutcome o;
    o.Err = c.err;
    o.Usable = c.usable;
    o.RawFlat = c.rawFlat;
    o.TplFlat = c.tplFlat;
    o.Channel = c.channel;
    o.Report.Matches = c.matches;
    o.Report.Reasons = c.reasons;
    EXPECT_EQ(explainAlign(&o, c.drawn), c.want) << c.name;
  }
  EXPECT_EQ(explainAlign(nullptr, 3), "");
}

TEST_F(ExplainTest, NamesAndChannels) {
  EXPECT_EQ(joinNames({}), "");
  EXPECT_EQ(joinNames({"A", "B", "C", "D"}), "A、B、C、D");
  EXPECT_EQ(joinNames({"A", "B", "C", "D", "E"}), "A、B、C、D…");
  struct Case {
    int ch;
    const char* want;
  } cases[] = {{0, "red (R)"}, {1, "green (G)"}, {2, "blue (B)"}, {3, "red (R)"}, {-1, "red (R)"}};
  for (const auto& c : cases) EXPECT_EQ(channelName(c.ch), c.want) << c.ch;
  SetLang("zh");
  EXPECT_EQ(channelName(1), "绿色 (G)");
}

}  // namespace
}  // namespace quev::app::defect
