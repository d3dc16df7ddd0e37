// Cleaning and joining on the edge cases callers meet: separators, ".", "..", roots, empty parts.
#include "common/path.hpp"

#include <gtest/gtest.h>

namespace quev::common {
namespace {

TEST(CleanPath, Table) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"", "."},           {".", "."},         {"./", "."},        {"/", "/"},
      {"//a//b/", "/a/b"}, {"a/./b/.", "a/b"}, {"a/b/../c", "a/c"}, {"a/../..", ".."},
      {"../../a", "../../a"}, {"/../a", "/a"}, {"/a/../..", "/"},  {"a\\b/..", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

TEST(JoinPath, Table) {
  struct Case {
    std::string_view dir, name, want;
  } cases[] = {
      {"a", "b", "a/b"},          {"a/", "b", "a/b"},        {"a//", "b/", "a/b"},
      {".", "b", "b"},            {"a", ".", "a"},           {"./a/.", "./b", "a/b"},
      {"a/b", "..", "a"},         {"..", "b", "../b"},       {"a", "../../b", "../b"},
      {"/", "..", "/"},           {"/a", "../../b", "/b"},   {"a", "/b", "a/b"},
      {"/a", "/", "/a"},          {"", "b", "b"},            {"", "./b/", "b"},
      {"a/", "", "a"},            {"", "", ""},              {"C:\\x", "b\\c", "C:\\x/b\\c"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.want) << c.dir << " + " << c.name;
}

}  // namespace
}  // namespace quev::common
