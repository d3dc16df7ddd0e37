#include "common/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quev::common {
namespace {

TEST(JsonWrite, NumbersShortestWithoutPointZeroAndExponentOnlyAtTheEnds) {
  struct Case { double v; const char* want; } cases[] = {
      {255, "255"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {-0.0, "-0"},
      {1e20, "100000000000000000000"}, {1e21, "1e+21"}, {1.5e300, "1.5e+300"},
      {1e-6, "0.000001"}, {1e-7, "1e-7"}, {-2.5e-9, "-2.5e-9"}, {1.5e-10, "1.5e-10"},
      {5e-324, "5e-324"}, {123456789, "123456789"}, {1e6, "1000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(AppendJsonReal(out, c.v)) << c.want;
    EXPECT_EQ(out, c.want);
  }
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    std::string out;
    EXPECT_FALSE(AppendJsonReal(out, bad));
    EXPECT_EQ(out, "");
  }
}

TEST(JsonWrite, StringEscapes) {
  struct Case { std::string in; const char* want; } cases[] = {
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t\b\f\x01\x1f", R"("\n\r\t\b\f\u0001\u001f")"},
      {"line\u2028para\u2029", R"("line\u2028para\u2029")"},
      {"材质 정렬 é", "\"材质 정렬 é\""},
      {"bad\xff" "end", R"("bad\ufffdend")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(out, c.in);
    EXPECT_EQ(out, c.want);
  }
}

void WriteSample(JsonWriter& w) {
  w.BeginObject();
  Member(w, "name", "x");
  Member(w, "list", std::vector<int>{1, 2});
  Member(w, "empty", std::vector<int>{});
  w.Key("obj").BeginObject().EndObject();
  Member(w, "rows", std::vector<std::array<double, 2>>{{0.5, 255}});
  w.EndObject();
}

TEST(JsonWrite, IndentedAndCompactLayout) {
  JsonWriter ind(true);
  WriteSample(ind);
  EXPECT_EQ(ind.Finish().value(),
            "{\n"
            "  \"name\": \"x\",\n"
            "  \"list\": [\n"
            "    1,\n"
            "    2\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"obj\": {},\n"
            "  \"rows\": [\n"
            "    [\n"
            "      0.5,\n"
            "      255\n"
            "    ]\n"
            "  ]\n"
            "}\n");
  JsonWriter com(false);
  WriteSample(com);
  EXPECT_EQ(com.Finish().value(), R"({"name":"x","list":[1,2],"empty":[],"obj":{},"rows":[[0.5,255]]})");
}

TEST(JsonWrite, NonFiniteAndUnbalancedAreErrors) {
  JsonWriter w(true);
  w.BeginObject();
  Member(w, "a", 1.0);
  Member(w, "b", std::nan(""));
  w.EndObject();
  auto r = w.Finish();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "json: unsupported value: NaN");

  JsonWriter open(false);
  open.BeginArray();
  EXPECT_FALSE(open.Finish());
  JsonWriter key(false);
  key.BeginArray().Key("k");
  EXPECT_FALSE(key.Finish());
}

TEST(JsonWrite, MapsSortedByBytesAndTreesKeepTheirOrder) {
  std::map<std::string, int> m{{"sr", 1}, {"base", 2}, {"metal", 3}, {"open", 4}, {"B", 5}, {"\xc3\xa9", 6}};
  EXPECT_EQ(EncodeJson(m, false).value(), R"({"B":5,"base":2,"metal":3,"open":4,"sr":1,"é":6})");

  nlohmann::ordered_json o;
  o["z"] = 1.0;
  o["a"] = "<";
  o["m"] = nlohmann::ordered_json::array({1e-7, -3, 18446744073709551615ull});
  EXPECT_EQ(EncodeJsonTree(o, false).value(), R"({"z":1,"a":"\u003c","m":[1e-7,-3,18446744073709551615]})");
  nlohmann::json s = nlohmann::json::parse(R"({"z":1,"a":2})");
  EXPECT_EQ(EncodeJsonTree(s, true).value(), "{\n  \"a\": 2,\n  \"z\": 1\n}\n");
  nlohmann::ordered_json bad = {{"x", std::numeric_limits<double>::infinity()}};
  EXPECT_FALSE(EncodeJsonTree(bad, false));
}

struct Rec {
  int32_t width = 0;
  uint32_t seed = 0;
  double gain = 0;
  std::string name;
  bool on = false;
  std::array<double, 3> color{};
  std::vector<int> list;
  std::map<std::string, double> mat;
};

Status FromJson(const JsonValue& v, Rec& r) {
  if (auto st = ExpectObject(v); !st) return st;
  for (auto st : {ReadField(v, "width", r.width), ReadField(v, "seed", r.seed), ReadField(v, "gain", r.gain),
                  ReadField(v, "name", r.name), ReadField(v, "on", r.on), ReadField(v, "color", r.color),
                  ReadField(v, "list", r.list), ReadField(v, "mat", r.mat)}) {
    if (!st) return st;
  }
  return {};
}

TEST(JsonRead, KeysCaseDuplicatesNullsAndFixedArrays) {
  Rec r;
  ASSERT_TRUE(DecodeJson(R"({"Width": 7, "SEED": 4294967295, "gain": 2.5, "name": "a", "name": "b",
      "on": true, "color": [1, 2, 3, 4], "list": null, "extra": {"deep": [1]}, "mat": {"sr": 1, "sr": 2}})",
                         r));
  EXPECT_EQ(r.width, 7);
  EXPECT_EQ(r.seed, 4294967295u);
  EXPECT_EQ(r.gain, 2.5);
  EXPECT_EQ(r.name, "b");
  EXPECT_TRUE(r.on);
  EXPECT_EQ(r.color, (std::array<double, 3>{1, 2, 3}));
  EXPECT_TRUE(r.list.empty());
  EXPECT_EQ(r.mat, (std::map<std::string, double>{{"sr", 2}}));

  // The last member naming the field wins, whatever its case.
  ASSERT_TRUE(DecodeJson(R"({"width": 1, "WIDTH": 2, "color": [5], "gain": null})", r));
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.color, (std::array<double, 3>{5, 0, 0}));
  EXPECT_EQ(r.gain, 0);
  EXPECT_EQ(r.seed, 0u);

  ASSERT_TRUE(DecodeJson("\xef\xbb\xbf\n {\"width\": -3}", r));
  EXPECT_EQ(r.width, -3);
  ASSERT_TRUE(DecodeJson("null", r));
}

TEST(JsonRead, WrongTypesAndRangesFail) {
  struct Case { const char* in; const char* want; } cases[] = {
      {R"({"width": 7.5})", R"(json: field "width": cannot read number 7.5 as an integer)"},
      {R"({"width": 1e2})", R"(json: field "width": cannot read number 1e2 as an integer)"},
      {R"({"width": 1.0})", R"(json: field "width": cannot read number 1.0 as an integer)"},
      {R"({"width": 2147483648})", R"(json: field "width": number 2147483648 is out of range for 32-bit integer)"},
      {R"({"seed": -1})", R"(json: field "seed": number -1 is out of range for 32-bit unsigned integer)"},
      {R"({"seed": 4294967296})", R"(json: field "seed": number 4294967296 is out of range for 32-bit unsigned integer)"},
      {R"({"seed": 18446744073709551616})", "out of range"},
      {R"({"width": "7"})", R"(json: field "width": cannot read string as an integer)"},
      {R"({"gain": 1e400})", "json: number overflow parsing '1e400'"},
      {R"({"on": 1})", R"(cannot read number 1 as a bool)"},
      {R"({"list": [1, "x"]})", R"(json: field "list.1": cannot read string as an integer)"},
      {R"({"color": {}})", R"(field "color": cannot read object as an array)"},
      {R"([1])", "json: cannot read array as an object"},
  };
  for (const auto& c : cases) {
    Rec r;
    auto st = DecodeJson(c.in, r);
    ASSERT_FALSE(st) << c.in;
    EXPECT_NE(st.error().Message().find(c.want), std::string::npos) << st.error().Message();
  }
}

TEST(JsonRead, SyntaxErrorsDepthAndSizeLimits) {
  for (std::string in : {"", "   ", "{", R"({"a": 1,})", R"({"a": 1} x)", "[1 2]", "{'a': 1}", "\"\xff\""}) {
    auto r = ParseJson(in);
    ASSERT_FALSE(r) << in;
    EXPECT_TRUE(r.error().Message().starts_with("json: ")) << r.error().Message();
  }
  auto deep = ParseJson(std::string(100000, '[') + std::string(100000, ']'));
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().Message().find("nesting"), std::string::npos);
  EXPECT_TRUE(ParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
  std::string wide = "[";
  for (size_t i = 0; i < kMaxJsonValues; ++i) wide += "0,";
  wide.back() = ']';
  auto many = ParseJson(wide);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().Message(), "json: more than " + std::to_string(kMaxJsonValues) + " values");
  wide.erase(wide.size() - 3, 2);  // one element fewer, with the array itself at the limit
  EXPECT_TRUE(ParseJson(wide));
  auto big = ParseJson("[1, 2]", 5);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().Message(), "json: input of 6 bytes exceeds the limit of 5");
}

TEST(JsonRead, DuplicatesAreKeptInDocumentOrder) {
  auto r = ParseJson(R"({"a": 1, "b": 2, "A": 3})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->members.size(), 3u);
  EXPECT_EQ(r->Find("a")->text, "3");
  EXPECT_EQ(r->Find("b")->text, "2");
  EXPECT_EQ(r->Find("c"), nullptr);
}

}  // namespace
}  // namespace quev::common
