#include "snap/scenario_xml.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/gzip.hpp"
#include "snap/capture.hpp"
#include "common/temp_dir.hpp"
#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

namespace fs = std::filesystem;
using testing::SampleScenario;

TEST(ScenarioXml, WritesTheCheckedInFileByteForByte) {
  auto got = MarshalScenario(SampleScenario());
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(*got, testing::ReadText(testing::TestData("scenario.xml")));
  auto back = UnmarshalScenario(*got);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, SampleScenario());
}

std::string Doc(const std::string& strokes, const std::string& extra = "",
                const std::string& light = R"(<light><channel color="red" value="1" enable="true"></channel></light>)") {
  return R"(<quev-scenario format="quev-scenario" version="1"><model width="4" height="3"></model>)" + light +
         "<strokes>" + strokes + "</strokes>" + extra + "</quev-scenario>";
}

TEST(ScenarioXml, LenientValues) {
  struct Case { const char* name; std::string stroke; std::function<void(const StrokeEntry&)> check; } cases[] = {
      {"names in capitals, digit codes, empty enum", R"(<defect kind="DARK" shape="3" amplitude="" profile="Gaussian"/>)",
       [](const StrokeEntry& e) {
         EXPECT_EQ(e.GV->Kind, 1);
         EXPECT_EQ(e.GV->Shape, 3);
         EXPECT_EQ(e.GV->Amplitude, 0);
         EXPECT_EQ(e.GV->Profile, 1);
         EXPECT_FALSE(e.GV->HasColor);
       }},
      {"colour with blanks", R"(<defect color=" 1 , 2 ,3 "/>)",
       [](const StrokeEntry& e) {
         EXPECT_TRUE(e.GV->HasColor);
         EXPECT_EQ(e.GV->Color, (std::array<double, 3>{1, 2, 3}));
       }},
      {"numbers with blanks and specials", R"(<defect x=" 2.5 " y="" radius="NaN" deltaGv="-Inf" seed=" 12 " hasTarget=" T "/>)",
       [](const StrokeEntry& e) {
         EXPECT_EQ(e.GV->X, 2.5);
         EXPECT_EQ(e.GV->Y, 0);
         EXPECT_TRUE(std::isnan(e.GV->Radius));
         EXPECT_EQ(e.GV->DeltaGv, -std::numeric_limits<double>::infinity());
         EXPECT_EQ(e.GV->Seed, 12u);
         EXPECT_TRUE(e.GV->HasTarget);
       }},
      {"material with sign", R"(<scene material="+2" mode="TEXTURE"/>)",
       [](const StrokeEntry& e) {
         EXPECT_EQ(e.Scene->Material, 2);
         EXPECT_EQ(e.Scene->Mode, 1);
       }},
      {"material with leading zero", R"(<scene material="03"/>)", [](const StrokeEntry& e) { EXPECT_EQ(e.Scene->Material, 3); }},
      {"absent enabled", R"(<scene/>)", [](const StrokeEntry& e) { EXPECT_TRUE(e.Enabled); }},
      {"empty enabled", R"(<scene enabled=""/>)", [](const StrokeEntry& e) { EXPECT_FALSE(e.Enabled); }},
      {"enabled 0, auto True", R"(<defect enabled="0" auto="True"/>)", [](const StrokeEntry& e) {
         EXPECT_FALSE(e.Enabled);
         EXPECT_TRUE(e.Auto);
       }},
  };
  for (const auto& c : cases) {
    auto s = UnmarshalScenario(Doc(c.stroke));
    ASSERT_TRUE(s) << c.name << ": " << s.error().Message();
    ASSERT_EQ(s->Strokes.size(), 1u) << c.name;
    c.check(s->Strokes[0]);
  }
}

TEST(ScenarioXml, BadValuesFail) {
  struct Case { std::string doc; const char* want; } cases[] = {
      {Doc(R"(<defect kind="grey"/>)"), R"(snap: unknown defect kind "grey")"},
      {Doc(R"(<defect shape="5"/>)"), R"(snap: unknown shape "5")"},
      {Doc(R"(<defect amplitude=" absolute"/>)"), R"(snap: unknown amplitude " absolute")"},
      {Doc(R"(<defect profile="2"/>)"), R"(snap: unknown profile "2")"},
      {Doc(R"(<scene mode="paint"/>)"), R"(snap: unknown scene mode "paint")"},
      {Doc(R"(<scene material="4"/>)"), R"(snap: unknown material "4")"},
      {Doc(R"(<defect color="1,2"/>)"), R"(snap: bad color "1,2", want r,g,b)"},
      {Doc(R"(<defect color="1,,2"/>)"), R"(snap: bad color "1,,2": invalid real "")"},
      {Doc(R"(<defect color="1,x,2"/>)"), R"(snap: bad color "1,x,2": invalid real "x")"},
      {Doc(R"(<defect seed="-1"/>)"), R"(snap: xml: defect seed: invalid unsigned integer "-1")"},
      {Doc(R"(<defect seed="4294967296"/>)"), R"(snap: xml: defect seed: invalid unsigned integer "4294967296")"},
      {Doc(R"(<defect x="1e999"/>)"), R"(snap: xml: defect x: invalid real "1e999")"},
      {Doc(R"(<defect x="abc"/>)"), R"(snap: xml: defect x: invalid real "abc")"},
      {Doc(R"(<defect hasTarget="yes"/>)"), R"(snap: xml: defect hasTarget: invalid boolean "yes")"},
      {Doc("", "", R"(<light><channel color="4"></channel></light>)"), R"(snap: unknown light color "4")"},
      {Doc("", R"(<studio tool="99999999999999999999"></studio>)"), R"(snap: xml: studio tool: invalid integer)"},
      {Doc(R"(<defect x=")" + std::string(100000, '9') + R"("/>)"), "snap: xml: defect x: invalid real"},
  };
  for (const auto& c : cases) {
    auto s = UnmarshalScenario(c.doc);
    ASSERT_FALSE(s) << c.want;
    EXPECT_TRUE(s.error().Message().starts_with(c.want)) << s.error().Message();
  }
}

TEST(ScenarioXml, DocumentChecksAndValidation) {
  const std::string two_points = R"(<defect shape="polygon"><p x="0" y="0"/><p x="1" y="1"/></defect>)";
  struct Case { const char* name; std::string doc; const char* want; } cases[] = {
      {"disabled bad polygon", Doc(R"(<defect/>)" + std::string(R"(<defect enabled="false" shape="polygon"><p/><p/></defect>)")),
       "snap: stroke 1: polygon needs at least 3 points, got 2"},
      {"enabled bad polygon counts enabled defects", Doc(R"(<defect enabled="false"/><scene/>)" + two_points),
       "snap: defect 0: polygon needs at least 3 points, got 2"},
      {"studio view", Doc("", R"(<studio view="Diff"></studio>)"), R"(snap: studio: bad view "Diff")"},
      {"studio channel first", Doc("", R"(<studio view="x" channel="grey"></studio>)"), R"(snap: studio: bad channel "grey")"},
      {"no light", Doc("", "", ""), "snap: light has 0 channels, want 1..8"},
      {"no version", R"(<quev-scenario format="quev-scenario"></quev-scenario>)", "snap: unsupported version 0, want 1..1"},
      {"version 2", R"(<quev-scenario format="quev-scenario" version="2"></quev-scenario>)", "snap: unsupported version 2, want 1..1"},
      {"format", R"(<quev-scenario format="quev-snap" version="1"></quev-scenario>)", R"(snap: bad format "quev-snap", want "quev-scenario")"},
      {"root", R"(<scenario format="quev-scenario" version="1"></scenario>)", "snap: xml: root element is <scenario>, want <quev-scenario>"},
      {"malformed", R"(<quev-scenario format="quev-scenario" version="1"><model></quev-scenario>)", "snap: xml: "},
      {"truncated", Doc("").substr(0, 40), "snap: xml: "},
      {"empty", "", "snap: xml: "},
      {"too many elements", Doc(std::string(2 * kMaxXmlElements + 1, '<')), "snap: xml: more than 1048576 elements"},
      {"invalid UTF-8", Doc("").insert(60, "\xff"), "snap: xml: invalid UTF-8"},
      {"broken gzip", common::Gzip(Doc("")).value().substr(0, 20), "snap: gzip: "},
  };
  for (const auto& c : cases) {
    auto s = UnmarshalScenario(c.doc);
    ASSERT_FALSE(s) << c.name;
    EXPECT_TRUE(s.error().Message().starts_with(c.want)) << c.name << ": " << s.error().Message();
  }
  auto st = ValidateScenario(nullptr);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "snap: nil scenario");
  Scenario both = SampleScenario();
  both.Strokes[1].GV = Defect{};
  st = ValidateScenario(&both);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "snap: stroke 1: exactly one of GV/Scene must be set");
  Scenario neither = SampleScenario();
  neither.Strokes[1].Scene.reset();
  EXPECT_FALSE(ValidateScenario(&neither));
  Scenario bad_scene = SampleScenario();
  bad_scene.Strokes[1].Scene->Material = 7;
  st = ValidateScenario(&bad_scene);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "snap: stroke 1: bad material 7");
  EXPECT_FALSE(MarshalScenario(bad_scene));
}

TEST(ScenarioXml, ReadingPlacesRowsAndMaterialsByName) {
  const std::string light = R"(<light><channel color="WHITE" value="2" enable="1"></channel>)"
                            R"(<crosstalk><row material="metal" r="4" g="4" b="4"/><row material="base" r="1"/>)"
                            R"(<row material="0" r="7"/></crosstalk></light>)";
  const std::string extra = R"(<warp scale="1"></warp><product><material name="metal" sigma="1"/><material name="sr" sigma="2"/>)"
                            R"(<material name="METAL" grain="3"/></product>)"
                            R"(<studio><output channels="Green"/></studio><unknown a="b"/>)";
  auto s = UnmarshalScenario(Doc(R"(<defect/><mystery/><scene bogus="1"/>)", extra, light));
  ASSERT_TRUE(s) << s.error().Message();
  const Light& l = s->Recipe.Light;
  EXPECT_EQ(l.Channels.at(0), (LightChannel{3, 2, true}));
  EXPECT_EQ(l.Reflectance, Table{});
  ASSERT_TRUE(l.Crosstalk);
  EXPECT_EQ((*l.Crosstalk)[0], (std::array<double, 3>{7, 0, 0}));  // repeated row overwrites
  EXPECT_EQ((*l.Crosstalk)[1], (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ((*l.Crosstalk)[3], (std::array<double, 3>{4, 4, 4}));
  EXPECT_EQ(s->Recipe.Product.Materials[3], (Material{0, 0, 3}));
  EXPECT_EQ(s->Recipe.Product.Materials[1].Sigma, 2);
  ASSERT_TRUE(s->Recipe.Warp);  // the identity stays stored
  EXPECT_EQ(*s->Recipe.Warp, (Warp{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s->Strokes.size(), 2u);
  ASSERT_TRUE(s->Studio);
  EXPECT_EQ(s->Studio->Output.Channels, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(s->Studio->Brush, StudioBrush{});
  // Writing the crosstalk again names its rows as materials.
  auto text = MarshalScenario(*s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"(<crosstalk>
      <row material="base" r="7" g="0" b="0"></row>)"), std::string::npos);
}

TEST(ScenarioXml, EmptyStrokesAndNoEntityExpansion) {
  Scenario s = SampleScenario();
  s.Strokes.clear();
  s.Studio.reset();
  s.Recipe.Warp.reset();
  s.Recipe.Defects.clear();
  auto text = MarshalScenario(s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n  <strokes></strokes>\n</quev-scenario>\n"), std::string::npos);
  EXPECT_EQ(text->find("<warp"), std::string::npos);
  EXPECT_EQ(text->find("<studio"), std::string::npos);
  EXPECT_EQ(text->find("/>"), std::string::npos);

  const std::string doctype = R"(<?xml version="1.0"?><!DOCTYPE quev-scenario [<!ENTITY big "EXPANDED">]>)";
  auto r = UnmarshalScenario(doctype + R"(<quev-scenario format="quev-scenario" version="1" note="&big;&amp;">)" +
                             R"(<model width="1" height="1"/><light><channel/></light></quev-scenario>)");
  // The document type is skipped: its entity is never expanded, its reference stays as text,
  // and only the built-in entities are decoded.
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->Note, "&big;&");
}

TEST(ScenarioXml, CompressedFormByNameInAnyCase) {
  const common::TempDir tmp_dir("quev-snap-scenario-files");
  const fs::path dir = tmp_dir.path();
  for (const char* name : {"s.xml.gz", "S.XML.GZ", "plain.xml", "other.gz"}) {
    const fs::path p = dir / name;
    ASSERT_TRUE(WriteScenario(p, SampleScenario())) << name;
    const std::string bytes = testing::ReadText(p);
    const bool gz = std::string(name).ends_with("gz") || std::string(name).ends_with("GZ");
    ASSERT_EQ(common::IsGzip(bytes), gz) << name;
    if (gz) {
      const std::string text = common::Gunzip(bytes, 1 << 20).value();
      EXPECT_TRUE(text.starts_with("<quev-scenario format=")) << name;
      EXPECT_EQ(text.find('\n'), std::string::npos) << name;
      EXPECT_EQ(text.find("> <"), std::string::npos) << name;
    }
    auto back = ReadScenario(p);
    ASSERT_TRUE(back) << name << ": " << back.error().Message();
    EXPECT_EQ(*back, SampleScenario()) << name;
  }
  ASSERT_TRUE(WriteScenario(dir / "scenario.xml", SampleScenario()));
  auto folder = ReadScenario(dir);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, SampleScenario());
  EXPECT_TRUE(ReadScenario(dir / "nothing").error().Is(common::ErrNotExist));
  Scenario bad = SampleScenario();
  bad.Studio->View = "Diff";
  EXPECT_FALSE(WriteScenario(dir / "bad.xml", bad));
  EXPECT_FALSE(fs::exists(dir / "bad.xml"));
}

TEST(ScenarioXml, WriterReplacesWhatXmlCannotHold) {
  Scenario s = SampleScenario();
  s.Note = std::string("a\x01" "b\xff" "c\0" "d", 7);
  auto text = MarshalScenario(s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("note=\"a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd" "d\""), std::string::npos);
  auto back = UnmarshalScenario(*text);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(back->Note, "a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd" "d");
}

TEST(ScenarioXml, ColourAndChannelTexts) {
  EXPECT_EQ(detail::FormatColor({1, 0.25, 1e6}), "1,0.25,1e+06");
  EXPECT_EQ(detail::ParseColor("").value(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(detail::ChannelsString({true, true, true}), "rgb");
  EXPECT_EQ(detail::ChannelsString({false, false, false}), "");
  EXPECT_EQ(detail::ParseChannels("B?r"), (std::array<bool, 3>{true, false, true}));
}

}  // namespace
}  // namespace quev::snap
