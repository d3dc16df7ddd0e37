#include "inspect/paramsfile.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "common/timefmt.hpp"

namespace quev::inspect {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Spill(const fs::path& p, std::string_view s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

class ParamsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "inspect-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

// The record behind testdata/inspect.json.
ParamsFile Sample() {
  ParamsFile f;
  f.Width = 5860;
  f.Height = 4020;
  f.LearnK = 5;
  f.Channels["red"].Params = DefaultParams();
  f.Channels["red"].Params.Materials[0].Low = 3;
  f.Channels["red"].Params.Materials[0].High = 4;
  f.Channels["red"].Params.TileSize = 4096;
  Params g = DefaultParams();
  auto& metal = g.Materials[3];
  metal.Low = 40;
  metal.High = 212.5;
  metal.Size = 5;
  metal.MinArea = 2;
  metal.Abs = TileRule{true, 25, 0.5, 4, 6};
  auto& open = g.Materials[2];
  open.Enabled = true;
  open.Low = 1e-7;
  open.High = 250;
  open.LocalBackground = false;
  open.IntervalOff = true;
  open.Pct = TileRule{true, 12.5, 1000, 1, 2};
  g.EdgeMargin = 3;
  g.BackgroundRadius = 8;
  g.TileSize = 0;
  g.TileSmooth = true;
  f.Channels["green"] = ChannelParams{true, g};
  f.Channels["blue"].Params = DefaultParams();
  return f;
}

TEST_F(ParamsFileTest, WritesTheExpectedBytesAndReadsThemBack) {
  const ParamsFile f = Sample();
  const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 27} + std::chrono::hours{8} +
                    std::chrono::minutes{30};
  ASSERT_TRUE(detail::writeParamsFileAt(dir_, f, when));
  EXPECT_EQ(Names(), std::vector<std::string>{"inspect.json"});
  const std::string want = Slurp(fs::path(QUEV_SOURCE_DIR) / "internal/inspect/testdata/inspect.json");
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(Slurp(dir_ / "inspect.json"), want);

  auto back = ReadParamsFile(dir_);
  ASSERT_TRUE(back) << back.error().Message();
  ParamsFile stamped = f;
  stamped.Format = "quev-inspect";
  stamped.Version = 1;
  stamped.Saved = "2026-12-27T08:30:00Z";
  EXPECT_EQ(*back, stamped);
  EXPECT_TRUE(f.Format.empty());  // the caller's record is not stamped
}

TEST_F(ParamsFileTest, SavedIsTheCurrentTimeInUtc) {
  ParamsFile f;
  f.Producer = "quev-teach 1";
  ASSERT_TRUE(WriteParamsFile(dir_ / "a.json", f));
  auto back = ReadParamsFile(dir_ / "a.json");
  ASSERT_TRUE(back);
  auto t = common::ParseRfc3339(back->Saved);
  ASSERT_TRUE(t) << back->Saved;
  EXPECT_EQ(t->offset_seconds, 0);
  EXPECT_TRUE(back->Saved.ends_with("Z"));
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - t->utc), std::chrono::minutes(1));
  EXPECT_EQ(back->Producer, "quev-teach 1");
  const std::string text = Slurp(dir_ / "a.json");
  EXPECT_NE(text.find("\"channels\": null"), std::string::npos);
  for (const char* key : {"\"model\"", "\"width\"", "\"height\"", "\"learnK\""}) {
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  }
}

TEST_F(ParamsFileTest, WriteTargets) {
  const ParamsFile f = Sample();
  fs::create_directory(dir_ / "folder");
  ASSERT_TRUE(WriteParamsFile(dir_ / "folder", f));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "folder" / "inspect.json"));
  ASSERT_TRUE(WriteParamsFile(dir_ / "missing" / "deeper" / "x.json", f));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "missing" / "deeper" / "x.json"));
  Spill(dir_ / "plain.json", "old");
  ASSERT_TRUE(WriteParamsFile(dir_ / "plain.json", f));
  EXPECT_NE(Slurp(dir_ / "plain.json"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "missing", "plain.json"}));
}

TEST_F(ParamsFileTest, UnwritableSettingsLeaveTheOldFile) {
  ParamsFile f = Sample();
  f.Channels["red"].Params.Materials[0].Low = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(f.Channels["red"].Params.Validate());  // base is switched off
  Spill(dir_ / "inspect.json", "earlier bytes");
  EXPECT_FALSE(WriteParamsFile(dir_, f));
  EXPECT_EQ(Slurp(dir_ / "inspect.json"), "earlier bytes");
  EXPECT_EQ(Names(), std::vector<std::string>{"inspect.json"});

  f = Sample();
  f.Channels["green"].Params.Materials[3].Low = 300;
  auto st = WriteParamsFile(dir_, f);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "检出参数文件：通道 green：材质 metal：Low=300 超出 [0,255]");
  EXPECT_EQ(Slurp(dir_ / "inspect.json"), "earlier bytes");
}

TEST_F(ParamsFileTest, ReadingDefaultsAndFaults) {
  const std::string head = R"({"format": "quev-inspect", "version": 1, "channels": )";
  Params tile800 = DefaultParams();
  tile800.TileSize = 800;
  Params metal40 = DefaultParams();
  metal40.Materials[3].Low = 40;
  Params openOn = DefaultParams();
  openOn.Materials[2].High = 9;
  openOn.Materials[1].Enabled = false;
  struct Case {
    const char* name;
    std::string text;
    Params want{};           // of channel "red" when the read succeeds
    std::string err{};       // the whole message, or
    std::string errPrefix{};  // its start
  } cases[] = {
      {"only a tile size", head + R"({"red": {"params": {"tileSize": 800}}}})", tile800},
      {"keys ignore case outside the maps", head + R"({"red": {"PARAMS": {"TileSize": 800, "what": 1}}}})", tile800},
      {"a material holding only low", head + R"({"red": {"params": {"materials": {"metal": {"low": 40}}}}}})", metal40},
      {"material names match exactly", head + R"({"red": {"params": {"materials": {"Metal": {"low": 40}}}}}})",
       DefaultParams()},
      {"a switched-off material stays off without enabled",
       head + R"({"red": {"params": {"materials": {"open": {"high": 9}, "sr": {"enabled": false}}}}}})", openOn},
      {"no params", head + R"({"red": {"learned": true}}})", Params{}},
      {"null params read as the reader reads null", head + R"({"red": {"learned": true, "params": null}}})",
       DefaultParams()},
      {"format", R"({"format": "quev-snap", "version": 1})", {},
       R"(检出参数文件：format="quev-snap"，应为 "quev-inspect")"},
      {"version", R"({"format": "quev-inspect", "version": 2})", {}, "检出参数文件：不支持的 version=2（支持 1）"},
      {"bad channel", head + R"({"green": {"params": {"materials": {"sr": {"low": 200, "high": 100}}}}}})", {},
       "检出参数文件：通道 green：材质 sr：Low=200 大于 High=100"},
      {"channels in a fixed order",
       head + R"({"red": {"params": {"edgeMargin": 99}}, "blue": {"params": {"tileSize": 3}}}})", {},
       "检出参数文件：通道 blue：TileSize=3 非法：必须是 0（默认 400）或在 16..4096"},
      {"an array", "[1, 2]", {}, "", "检出参数文件：json: "},
      {"not json", "{\"format\": ", {}, "", "检出参数文件：json: "},
      {"a fraction for an integer", head + R"({"red": {"params": {"tileSize": 800.5}}}})", {}, "",
       "检出参数文件：json: "},
      {"materials not an object", head + R"({"red": {"params": {"materials": [1]}}}})", {}, "",
       "检出参数文件：json: "},
  };
  for (const auto& c : cases) {
    Spill(dir_ / "inspect.json", c.text);
    auto r = ReadParamsFile(dir_);
    if (c.err.empty() && c.errPrefix.empty()) {
      ASSERT_TRUE(r) << c.name << ": " << r.error().Message();
      EXPECT_EQ(r->Channels["red"].Params, c.want) << c.name;
    } else if (!c.err.empty()) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().Message(), c.err) << c.name;
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_TRUE(r.error().Message().starts_with(c.errPrefix)) << c.name << ": " << r.error().Message();
      EXPECT_GT(r.error().Message().size(), c.errPrefix.size()) << c.name;
    }
  }
}

TEST_F(ParamsFileTest, MissingFileIsThePlatformsNotFound) {
  auto r = ReadParamsFile(dir_ / "nothing.json");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(common::ErrNotExist));
  EXPECT_FALSE(r.error().Message().starts_with("检出参数文件"));
}

// A pipe or a folder under the file's name is refused at once instead of blocking the reader.
TEST_F(ParamsFileTest, OnlyARegularFileIsRead) {
  const fs::path fifo = dir_ / "pipe" / "inspect.json";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder" / "inspect.json");
  struct Case {
    fs::path arg, read;
  } cases[] = {{fifo, fifo}, {dir_ / "pipe", fifo}, {dir_ / "folder", dir_ / "folder" / "inspect.json"}};
  for (const auto& c : cases) {
    auto r = ReadParamsFile(c.arg);
    ASSERT_FALSE(r) << c.arg;
    EXPECT_EQ(r.error().Message(), "read " + c.read.string() + ": not a regular file");
  }
}

TEST(ParamsJson, UnmarshalKeepsTheRecordOnAFault) {
  Params p = DefaultParams();
  p.EdgeMargin = 7;
  EXPECT_FALSE(UnmarshalJSON(R"({"edgeMargin": "wide"})", p));
  EXPECT_EQ(p.EdgeMargin, 7);
  ASSERT_TRUE(UnmarshalJSON(R"({"backgroundRadius": 2})", p));
  EXPECT_EQ(p.EdgeMargin, 0);  // the whole record is replaced
  EXPECT_EQ(p.BackgroundRadius, 2);
  auto text = MarshalJSON(p);
  ASSERT_TRUE(text);
  Params q;
  ASSERT_TRUE(UnmarshalJSON(*text, q));
  EXPECT_EQ(q, p);
  p.Materials[1].Abs.Bright = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(MarshalJSON(p));
}

}  // namespace
}  // namespace quev::inspect
