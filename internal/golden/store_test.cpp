// The golden board store: round trips, the description's exact form, refusals and safe saves.
#include "golden/store.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/png.hpp"
#include "common/scoped_env.hpp"
#include "golden/store_fixture_test.hpp"

namespace quev::golden {
namespace {

using namespace testing;

void ExpectSameBoard(const Board& got, const Board& want) {
  EXPECT_EQ(got.Model, want.Model);
  EXPECT_EQ(got.Settings, want.Settings);
  EXPECT_TRUE(Equal(got.Metal, want.Metal));
  EXPECT_EQ(got.User, want.User);
}

TEST(Store, RoundTrip) {
  TempDir d;
  Board b = SampleBoard();
  // Any non-zero byte is a set pixel.
  b.Metal->Pix[0] = 200;
  ASSERT_TRUE(Save(d.path() / "a" / "b", b));
  auto got = Load(d.path() / "a" / "b");
  ASSERT_TRUE(got) << got.error().Message();
  ExpectSameBoard(*got, b);
  EXPECT_EQ(got->Metal->Pix[0], 1);

  // Without regions the key is left out, and saving again replaces the board.
  b.User = {};
  b.Model = "";
  ASSERT_TRUE(Save(d.path() / "a" / "b", b));
  EXPECT_FALSE(ReadDescription(d.path() / "a" / "b").contains("userMask"));
  got = Load(d.path() / "a" / "b");
  ASSERT_TRUE(got);
  ExpectSameBoard(*got, b);
  // No temporaries are left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(d.path() / "a" / "b")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST(Store, DescriptionIsByteExact) {
  // Local time with its offset: a fixed zone and a fixed instant.
  std::optional<common::ScopedEnv> tz(std::in_place, "TZ", "Asia/Shanghai");
  ::tzset();
  TempDir d;
  const auto at = std::chrono::sys_seconds{std::chrono::seconds{1798329600}};  // 2026-12-27T00:00:00Z
  const Board b = SampleBoard();
  const auto st = detail::SaveWith(d.path(), &b, at, &std::rename);
  tz.reset();
  ::tzset();
  ASSERT_TRUE(st);
  const std::string want = ReadText(fs::path(QUEV_SOURCE_DIR) / "internal/golden/testdata/golden.json");
  EXPECT_EQ(ReadText(d.path() / kDescriptionFile), want);
  common::GrayPixels png = *common::DecodePngGray(ReadText(d.path() / kMetalFile));
  EXPECT_EQ(png.Data, (std::vector<uint8_t>{255, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 255}));
}

TEST(Store, LoadAcceptsVariants) {
  TempDir d;
  const Board b = SampleBoard();
  ASSERT_TRUE(Save(d.path(), b));
  auto j = ReadDescription(d.path());

  j["sha256"] = [&] {
    std::string s = j["sha256"];
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }();
  WriteDescription(d.path(), j);
  EXPECT_TRUE(Load(d.path())) << "upper-case digest";

  // Another plain picture name, keys in another case, an empty region list.
  fs::copy_file(d.path() / kMetalFile, d.path() / "other.png");
  j["metal"] = "other.png";
  j["userMask"] = nlohmann::ordered_json::array();
  j["MODEL"] = j["model"];
  j.erase("model");
  WriteDescription(d.path(), j);
  auto got = Load(d.path());
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Model, b.Model);
  EXPECT_TRUE(got->User.Empty());

  // Short corner arrays take 0, extra numbers are ignored; a rect's points are ignored.
  j["userMask"] = nlohmann::ordered_json::parse(
      R"([{"target":"metal","kind":"rect","p0":[1],"p1":[2,3,9],"points":[[5,5]]}])");
  WriteDescription(d.path(), j);
  got = Load(d.path());
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->User.Regions[0].Shape, (Shape{ShapeKind::Rect, {1, 0}, {2, 3}, {}}));
}

TEST(Store, LoadRefusals) {
  using J = nlohmann::ordered_json;
  struct Case {
    const char* name;
    std::function<void(J&)> edit;
    std::string want;
  };
  auto region = [](const char* text) { return [j = J::parse(text)](J& d) { d["userMask"] = J::array({j}); }; };
  const Case cases[] = {
      {"format", [](J& d) { d["format"] = "quev-snap"; }, R"(golden: unknown format "quev-snap")"},
      {"version", [](J& d) { d["version"] = 2; }, "golden: unsupported version 2"},
      {"zero width", [](J& d) { d["width"] = 0; }, "golden: bad size 0x3"},
      {"negative height", [](J& d) { d["height"] = -3; }, "golden: bad size 4x-3"},
      {"wide", [](J& d) { d["width"] = 65536; d["height"] = 10; }, "golden: bad size 65536x10"},
      {"widest passes the size check", [](J& d) { d["width"] = 65535; }, "golden: png size 4x3, want 65535x3"},
      {"2^31 pixels", [](J& d) { d["width"] = 65535; d["height"] = 32769; }, "golden: bad size 65535x32769"},
      {"range", [](J& d) { d["low"] = -1; }, "golden: range -1..230 out of 0..255"},
      {"high above 255", [](J& d) { d["high"] = 256; }, "golden: range 90..256 out of 0..255"},
      {"low above high", [](J& d) { d["low"] = 10; d["high"] = 5; }, "golden: low 10 > high 5"},
      {"padding", [](J& d) { d["padding"] = 65; d["srInset"] = 4; }, "golden: padding 65 / inset 4 out of 0..64"},
      {"inset", [](J& d) { d["srInset"] = -1; }, "golden: padding 5 / inset -1 out of 0..64"},
      {"parent", [](J& d) { d["metal"] = "../x.png"; }, R"(golden: bad metal file name "../x.png")"},
      {"slash", [](J& d) { d["metal"] = "sub/x.png"; }, R"(golden: bad metal file name "sub/x.png")"},
      {"backslash", [](J& d) { d["metal"] = "sub\\x.png"; }, R"(golden: bad metal file name "sub\\x.png")"},
      {"drive", [](J& d) { d["metal"] = "C:x.png"; }, R"(golden: bad metal file name "C:x.png")"},
      {"empty name", [](J& d) { d["metal"] = ""; }, R"(golden: bad metal file name "")"},
      {"target", region(R"({"target":"SR","kind":"rect","p0":[0,0],"p1":[1,1]})"),
       R"(golden: user region 0: unknown target "SR")"},
      {"kind", region(R"({"target":"sr","kind":"circle","p0":[0,0],"p1":[1,1]})"),
       R"(golden: user region 0: unknown kind "circle")"},
      {"no p1", region(R"({"target":"sr","kind":"rect","p0":[0,0]})"), "golden: user region 0: missing corners"},
      {"null p0", region(R"({"target":"sr","kind":"ellipse","p0":null,"p1":[1,1]})"),
       "golden: user region 0: missing corners"},
      {"no points", region(R"({"target":"metal","kind":"polygon","points":[]})"), "golden: user region 0: missing points"},
      {"two points", region(R"({"target":"metal","kind":"polygon","points":[[0,0],[1,1]]})"),
       "golden: invalid user region 0"},
      {"flat rect", region(R"({"target":"metal","kind":"rect","p0":[1,0],"p1":[1,5]})"), "golden: invalid user region 0"},
      {"257 regions",
       [](J& d) {
         d["userMask"] = J::array();
         for (int i = 0; i < 257; ++i) d["userMask"].push_back(J::parse(R"({"target":"bad"})"));
       },
       "golden: 257 user regions, want at most 256"},
      {"later region", [](J& d) { d["userMask"][2]["target"] = "x"; }, R"(golden: user region 2: unknown target "x")"},
      {"fractional width", [](J& d) { d["width"] = 4.5; }, "golden: json: "},
      {"string low", [](J& d) { d["low"] = "90"; }, "golden: json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    ASSERT_TRUE(Save(d.path(), SampleBoard()));
    J j = ReadDescription(d.path());
    c.edit(j);
    WriteDescription(d.path(), j);
    auto got = Load(d.path());
    ASSERT_FALSE(got);
    if (c.want.ends_with(": ")) {
      EXPECT_TRUE(got.error().Message().starts_with(c.want)) << got.error().Message();
    } else {
      EXPECT_EQ(got.error().Message(), c.want);
    }
  }
}

TEST(Store, LoadRefusesBrokenFiles) {
  TempDir d;
  const Board b = SampleBoard();
  auto fresh = [&] { ASSERT_TRUE(Save(d.path(), b)); };
  auto message = [&] { auto got = Load(d.path()); return got ? std::string("loaded") : got.error().Message(); };

  // One pixel flipped across 128.
  fresh();
  std::vector<uint8_t> grey = {255, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0};
  WriteText(d.path() / kMetalFile, *common::EncodePngGray(grey.data(), 4, 3));
  EXPECT_EQ(message(), "golden: mask sha256 mismatch");
  // 129 and 127 keep every pixel's state.
  grey = {129, 129, 127, 0, 0, 129, 255, 0, 0, 0, 200, 128};
  WriteText(d.path() / kMetalFile, *common::EncodePngGray(grey.data(), 4, 3));
  EXPECT_EQ(message(), "loaded");
  // One pixel narrower.
  WriteText(d.path() / kMetalFile, *common::EncodePngGray(grey.data(), 3, 4));
  EXPECT_EQ(message(), "golden: png size 3x4, want 4x3");

  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string prefix;
  };
  const Case cases[] = {
      {"no description", [&] { fs::remove(d.path() / kDescriptionFile); }, "golden: open "},
      {"no picture", [&] { fs::remove(d.path() / kMetalFile); }, "golden: open "},
      {"not JSON", [&] { WriteText(d.path() / kDescriptionFile, "{\"format\":"); }, "golden: json: "},
      {"not an object", [&] { WriteText(d.path() / kDescriptionFile, "[1]"); }, "golden: json: "},
      {"not a PNG", [&] { WriteText(d.path() / kMetalFile, "GIF89a"); }, "golden: png: "},
      {"truncated PNG", [&] { auto s = ReadText(d.path() / kMetalFile); WriteText(d.path() / kMetalFile, s.substr(0, s.size() - 20)); },
       "golden: png: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.damage();
    EXPECT_TRUE(message().starts_with(c.prefix)) << message();
  }
}

TEST(Store, PicturesOfOtherKinds) {
  // Expected mask: 1 0 / 0 1. Red decides for colour pictures, weighted grey would not.
  const std::vector<uint8_t> want = {1, 0, 0, 1};
  struct Case {
    const char* name;
    int color, depth;
    bool interlace;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;
  };
  const Case cases[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 8, false, {{200, 0, 0, 127, 255, 255}, {0, 0, 0, 128, 0, 0}}, {}, {}},
      {"rgba premultiplied", PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
       {{255, 0, 0, 255, 255, 0, 0, 127}, {0, 0, 0, 255, 200, 0, 0, 200}}, {}, {}},
      {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false,
       {{0x80, 0x00, 0, 0, 0, 0, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff}, {0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0}}, {}, {}},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 0}, {0, 1}}, {{0, 255, 255}, {255, 0, 0}}, {}},
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 2}, {0, 1}},
       {{0, 255, 255}, {255, 0, 0}, {255, 0, 0}}, {255, 255, 100}},
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, {{0x80}, {0x40}}, {}, {}},
      {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, {{0x80, 0x00, 0x7f, 0xff}, {0, 0, 0xff, 0xff}}, {}, {}},
      {"grey interlaced", PNG_COLOR_TYPE_GRAY, 8, true, {{128, 127}, {0, 255}}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    Board b = SampleBoard();
    b.Metal = Mask{2, 2, want};
    ASSERT_TRUE(Save(d.path(), b));
    WritePng(d.path() / kMetalFile, 2, 2, c.color, c.depth, c.interlace, c.rows, c.palette, c.trns);
    auto got = Load(d.path());
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(got->Metal->Pix, want);
  }
}

TEST(Store, InterlacedPictureOfOddSize) {
  // Every Adam7 pass is present and some are narrower than others.
  TempDir d;
  Board b = SampleBoard();
  Mask m = NewMask(13, 11);
  std::vector<std::vector<uint8_t>> rows(11, std::vector<uint8_t>(13));
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      m.Pix[y * 13 + x] = (x * 7 + y * 3) % 5 < 2;
      rows[y][x] = m.Pix[y * 13 + x] ? 255 : 0;
    }
  b.Metal = m;
  ASSERT_TRUE(Save(d.path(), b));
  WritePng(d.path() / kMetalFile, 13, 11, PNG_COLOR_TYPE_GRAY, 8, true, rows);
  auto got = Load(d.path());
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_TRUE(got->Metal->Equal(m));
}

TEST(Store, SaveRefusals) {
  Board tooMany = SampleBoard();
  tooMany.User.Regions.assign(257, tooMany.User.Regions[0]);
  Board badRegion = SampleBoard();
  badRegion.User.Regions[1].Shape.P1.X = badRegion.User.Regions[1].Shape.P0.X;
  Board noMask = SampleBoard();
  noMask.Metal.reset();
  Board shortMask = SampleBoard();
  shortMask.Metal->Pix.pop_back();
  Board lowHigh = SampleBoard();
  lowHigh.Settings.Low = 240;
  Board padding = SampleBoard();
  padding.Settings.Padding = 65;
  Board wide = SampleBoard();
  wide.Metal = NewMask(65536, 1);
  struct Case {
    const char* name;
    const Board* board;
    std::string want;
  };
  const Case cases[] = {
      {"nil", nullptr, "golden: nil board"},
      {"257 regions", &tooMany, "golden: 257 user regions, want at most 256"},
      {"invalid region", &badRegion, "golden: invalid user region 1"},
      {"no mask", &noMask, "golden: invalid metal mask"},
      {"short mask", &shortMask, "golden: invalid metal mask"},
      {"low above high", &lowHigh, "golden: low 240 > high 230"},
      {"padding", &padding, "golden: padding 65 / inset 7 out of 0..64"},
      {"too wide", &wide, "golden: bad size 65536x1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    auto st = Save(d.path() / "board", c.board);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().Message(), c.want);
    EXPECT_FALSE(fs::exists(d.path() / "board"));
  }
  // No folder is not the working folder.
  const auto none = Save("", SampleBoard());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), "golden: no folder given");
}

// Rename calls that fail for one target name.
int FailDescription(const char* from, const char* to) {
  if (std::string_view(to).ends_with(kDescriptionFile)) return errno = EIO, -1;
  return std::rename(from, to);
}
int FailPicture(const char* from, const char* to) {
  if (std::string_view(to).ends_with(kMetalFile)) return errno = EIO, -1;
  return std::rename(from, to);
}

// The description fails, and so does renaming the old picture back from its backup (the
// second rename onto the picture).
int picture_renames = 0;
int FailDescriptionAndRestore(const char* from, const char* to) {
  if (std::string_view(to).ends_with(kDescriptionFile)) return errno = EIO, -1;
  if (std::string_view(to).ends_with(kMetalFile) && ++picture_renames == 2) return errno = EIO, -1;
  return std::rename(from, to);
}

TEST(Store, FailedSaveKeepsThePreviousBoard) {
  for (auto rename : {&FailDescription, &FailPicture, &FailDescriptionAndRestore}) {
    picture_renames = 0;
    TempDir d;
    const Board old = SampleBoard();
    ASSERT_TRUE(Save(d.path(), old));
    Board next = SampleBoard();
    next.Metal = Mask{4, 3, std::vector<uint8_t>(12, 1)};
    next.Model = "next";
    auto st = detail::SaveWith(d.path(), &next, std::chrono::system_clock::now(), rename);
    ASSERT_FALSE(st);
    EXPECT_TRUE(st.error().Message().starts_with("golden: rename ")) << st.error().Message();
    auto got = Load(d.path());
    ASSERT_TRUE(got) << got.error().Message();
    ExpectSameBoard(*got, old);
    int files = 0;
    for (const auto& e : fs::directory_iterator(d.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
  }
  // Without an earlier board the folder is left without a picture as well.
  TempDir d;
  const Board b = SampleBoard();
  ASSERT_FALSE(detail::SaveWith(d.path(), &b, std::chrono::system_clock::now(), &FailDescription));
  EXPECT_TRUE(fs::is_empty(d.path()));
}

// A pipe or a folder under a file's name is refused at once instead of blocking the job.
TEST(Store, LoadReadsOnlyRegularFiles) {
  struct Case {
    const char* file;
    bool fifo;
  } cases[] = {{kDescriptionFile, true}, {kDescriptionFile, false}, {kMetalFile, true}, {kMetalFile, false}};
  for (const auto& c : cases) {
    TempDir d;
    ASSERT_TRUE(Save(d.path(), SampleBoard()));
    const fs::path p = d.path() / c.file;
    fs::remove(p);
    if (c.fifo) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }
    else fs::create_directory(p);
    auto got = Load(d.path());
    ASSERT_FALSE(got) << c.file;
    EXPECT_EQ(got.error().Message(), "golden: read " + p.string() + ": not a regular file");
  }
}

// The process ends right after its stop-th rename (0: before the first).
int stop_after = 0, renames_done = 0;
int RenameThenStop(const char* from, const char* to) {
  if (renames_done == stop_after) ::_exit(0);
  const int rc = std::rename(from, to);
  if (++renames_done == stop_after) ::_exit(0);
  return rc;
}

// Saves b into dir in a child process that ends after the given rename.
void SaveStopped(const fs::path& dir, const Board& b, int stop) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    stop_after = stop;
    renames_done = 0;
    (void)detail::SaveWith(dir, &b, std::chrono::system_clock::now(), &RenameThenStop);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
}

Board Named(const std::string& model, uint8_t fill) {
  Board b = SampleBoard();
  b.Model = model;
  b.Metal = Mask{4, 3, std::vector<uint8_t>(12, fill)};
  return b;
}

// Wherever a save stops, the folder loads the board it held or the new one; and so it does
// for a second save that stops anywhere after the first one stopped.
TEST(Store, ASaveStoppedAtAnyStepLeavesABoardThatLoads) {
  const Board a = SampleBoard(), b = Named("b", 1), c = Named("c", 0);
  constexpr int kSteps = 6;  // more than a save renames: the last one completes
  for (int first = 0; first < kSteps; ++first) {
    for (int second = 0; second < kSteps; ++second) {
      SCOPED_TRACE("stopped after rename " + std::to_string(first) + ", then " + std::to_string(second));
      TempDir d;
      ASSERT_TRUE(Save(d.path(), a));
      SaveStopped(d.path(), b, first);
      auto mid = Load(d.path());
      ASSERT_TRUE(mid) << mid.error().Message();
      ASSERT_TRUE(mid->Model == a.Model || mid->Model == b.Model) << mid->Model;
      ExpectSameBoard(*mid, mid->Model == a.Model ? a : b);
      SaveStopped(d.path(), c, second);
      auto last = Load(d.path());
      ASSERT_TRUE(last) << last.error().Message();
      ASSERT_TRUE(last->Model == mid->Model || last->Model == c.Model) << last->Model;
      ExpectSameBoard(*last, last->Model == c.Model ? c : *mid);
    }
  }
}

}  // namespace
}  // namespace quev::golden
