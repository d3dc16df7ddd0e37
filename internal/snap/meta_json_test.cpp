#include "snap/meta_json.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

using testing::SampleMeta;

TEST(MetaJson, WritesTheCheckedInFileByteForByte) {
  auto got = EncodeMeta(SampleMeta(), true);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(*got, testing::ReadText(testing::TestData("meta.json")));
}

TEST(MetaJson, CompactFormAndOptionalKeys) {
  Meta m = SampleMeta();
  m.Note.clear();
  m.Model.Metal.clear();
  m.Recipe.Warp.reset();
  m.Recipe.Light.Crosstalk = Table{};
  m.Recipe.Defects.resize(1);
  auto got = EncodeMeta(m, false);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->find('\n'), std::string::npos);
  EXPECT_EQ(got->find(": "), std::string::npos);
  EXPECT_EQ(got->find("\"note\""), std::string::npos);
  EXPECT_EQ(got->find("\"metal\""), std::string::npos);
  EXPECT_EQ(got->find("\"warp\""), std::string::npos);
  EXPECT_EQ(got->find("\"points\""), std::string::npos);
  EXPECT_NE(got->find(R"("crosstalk":[[0,0,0],[0,0,0],[0,0,0],[0,0,0]],"gain":1)"), std::string::npos);
  // Reads back equal.
  auto back = DecodeMeta(*got);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, m);
}

TEST(MetaJson, NonFiniteRealIsAWriteError) {
  Meta m = SampleMeta();
  m.Recipe.Light.Gain = std::nan("");
  auto got = EncodeMeta(m, true);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "json: unsupported value: NaN");
}

TEST(MetaJson, ReadsTheCheckedInFileBack) {
  auto back = DecodeMeta(testing::ReadText(testing::TestData("meta.json")));
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, SampleMeta());
}

TEST(MetaJson, LenientReading) {
  auto m = DecodeMeta(R"({"Width": 7, "HEIGHT": 2, "unknown": [1, {"x": 2}], "model": {"ID": "a/b"},
      "recipe": {"light": {"reflectance": [[1, 2, 3, 4], [5]], "channels": null},
                 "product": {"materials": [{"sigma": 1}, {}, {}, {}, {"sigma": 9}]},
                 "defects": [{"color": [0.5], "points": null}]}})");
  ASSERT_TRUE(m) << m.error().Message();
  EXPECT_EQ(m->Width, 7);
  EXPECT_EQ(m->Height, 2);
  EXPECT_EQ(m->Model.ID, "a/b");
  EXPECT_EQ(m->Recipe.Light.Reflectance[0], (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(m->Recipe.Light.Reflectance[1], (std::array<double, 3>{5, 0, 0}));
  EXPECT_TRUE(m->Recipe.Light.Channels.empty());
  EXPECT_FALSE(m->Recipe.Light.Crosstalk);
  EXPECT_EQ(m->Recipe.Product.Materials[0].Sigma, 1);
  EXPECT_EQ(m->Recipe.Defects.at(0).Color, (std::array<double, 3>{0.5, 0, 0}));
  EXPECT_FALSE(m->Recipe.Warp);
}

TEST(MetaJson, WrongTypesFail) {
  struct Case { const char* in; const char* want; } cases[] = {
      {R"({"width": 7.5})", R"(json: field "width": cannot read number 7.5 as an integer)"},
      {R"({"recipe": {"noise": {"seed": -1}}})", R"(json: field "recipe.noise.seed": number -1 is out of range)"},
      {R"({"recipe": {"noise": {"seed": 4294967296}}})", R"(json: field "recipe.noise.seed": number 4294967296 is out of range)"},
      {R"({"recipe": {"defects": [{}, {"kind": "dark"}]}})", R"(json: field "recipe.defects.1.kind": cannot read string)"},
      {R"({"images": {}})", R"(json: field "images": cannot read object as an array)"},
      {R"({"producer": 1})", R"(json: field "producer": cannot read number 1 as a string)"},
  };
  for (const auto& c : cases) {
    auto m = DecodeMeta(c.in);
    ASSERT_FALSE(m) << c.in;
    EXPECT_TRUE(m.error().Message().starts_with(c.want)) << m.error().Message();
  }
}

}  // namespace
}  // namespace quev::snap
