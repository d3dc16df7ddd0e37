// The sample machine generator: reproducible files and usable alignment boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fsio.hpp"
#include "refgen.hpp"
#include "testutil.hpp"

namespace quev::model {
namespace {
namespace fs = std::filesystem;

TEST(SampleMachine, SameSeedWritesTheSameFiles) {
  testing::TempDir again;
  mkref::Options opt;
  opt.Out = again.str();
  opt.size = mkref::Size::Tiny;
  opt.EdgeCases = true;
  ASSERT_TRUE(mkref::Generate(opt));
  const fs::path first = testing::SampleMachine();
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(first)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), first);
    auto a = common::ReadFile(e.path(), 8 << 20), b = common::ReadFile(again.path() / rel, 8 << 20);
    ASSERT_TRUE(a && b) << rel;
    EXPECT_TRUE(*a == *b) << rel;
    ++files;
  }
  EXPECT_EQ(files, 51u);
  EXPECT_NE(mkref::MakeBoard(96, 72, 2).Median, mkref::MakeBoard(96, 72, 3).Median);
}

TEST(SampleMachine, BoxesLieInsideAndApart) {
  struct Case {
    int64_t w, h;
    size_t boxes;
  } cases[] = {{mkref::kTinyWidth, mkref::kTinyHeight, 4},
               {mkref::kSmallWidth, mkref::kSmallHeight, 6},
               {mkref::kDemoWidth, mkref::kDemoHeight, 8}};
  for (const auto& c : cases) {
    mkref::Board b = mkref::MakeBoard(c.w, c.h, 1);
    ASSERT_EQ(b.Boxes.size(), c.boxes) << c.w;
    for (size_t i = 0; i < b.Boxes.size(); ++i) {
      const auto& r = b.Boxes[i];
      EXPECT_EQ(r.Name, fmt::format("P{:03d}", i + 1));
      EXPECT_TRUE(r.X >= 0 && r.Y >= 0 && r.X + r.W <= c.w && r.Y + r.H <= c.h) << c.w << " " << r.Name;
      for (size_t j = 0; j < i; ++j) {
        const auto& o = b.Boxes[j];
        bool apart = r.X >= o.X + o.W || o.X >= r.X + r.W || r.Y >= o.Y + o.H || o.Y >= r.Y + r.H;
        EXPECT_TRUE(apart) << c.w << " " << r.Name << " " << o.Name;
      }
      // Each box holds metal and bare board, so it has structure to match.
      int64_t metal = 0, n = 0;
      for (int64_t y = static_cast<int64_t>(r.Y); y < static_cast<int64_t>(r.Y + r.H); ++y)
        for (int64_t x = static_cast<int64_t>(r.X); x < static_cast<int64_t>(r.X + r.W); ++x, ++n)
          metal += b.Metal.Data[static_cast<size_t>(y * c.w + x)] != 0;
      EXPECT_GT(metal, n / 20) << c.w << " " << r.Name;
      EXPECT_LT(metal, n / 2) << c.w << " " << r.Name;
    }
  }
}

}  // namespace
}  // namespace quev::model
