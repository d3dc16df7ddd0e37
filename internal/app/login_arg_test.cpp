// Scrubbing the -login password from the argument memory.
#include "app/login_arg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quev::app {
namespace {

TEST(ScrubLoginArgs, OnlyThePasswordOfALoginGoes) {
  struct Case {
    std::vector<std::string> in, want;  // want: up to the first zero byte
  };
  const Case cases[] = {
      {{"p", "-login", "admin:secret", "-ref", "x"}, {"p", "-login", "admin:", "-ref", "x"}},
      {{"p", "--login", "admin:secret"}, {"p", "--login", "admin:"}},
      {{"p", "-login=admin:secret"}, {"p", "-login=admin:"}},
      {{"p", "--login=operator:"}, {"p", "--login=operator:"}},
      {{"p", "-login", "nocolon"}, {"p", "-login", ""}},
      {{"p", "-login", "admin:-"}, {"p", "-login", "admin:-"}},  // read from standard input
      {{"p", "-ref", "admin:secret", "-login"}, {"p", "-ref", "admin:secret", "-login"}},
      {{"p", "--", "-login", "admin:secret"}, {"p", "--", "-login", "admin:secret"}},
      {{"p", "-loginx", "admin:secret"}, {"p", "-loginx", "admin:secret"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> store = c.in;
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    scrubLoginArgs(int(argv.size()), argv.data());
    std::vector<std::string> got;
    for (size_t i = 0; i < store.size(); ++i) {
      got.emplace_back(argv[i]);  // up to the first zero byte
      if (c.want[i] != c.in[i]) {
        EXPECT_EQ(store[i].find_first_not_of('\0', c.want[i].size()), std::string::npos) << i;
      }
    }
    EXPECT_EQ(got, c.want) << c.in[1];
  }
}

}  // namespace
}  // namespace quev::app
