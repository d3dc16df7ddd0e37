// Scrubbing the -login password out of the argument memory that /proc/<pid>/cmdline shows.
#include "app/login_arg.hpp"

#include <cstring>
#include <string_view>

namespace quev::app {
namespace {

void scrubValue(char* v) {
  char* colon = std::strchr(v, ':');
  char* from = colon != nullptr ? colon + 1 : v;
  if (std::string_view(from) == "-") return;  // the password comes from standard input
  std::memset(from, 0, std::strlen(from));
}

}  // namespace

void scrubLoginArgs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--") return;
    if (a.starts_with("--")) {
      a.remove_prefix(2);
    } else if (a.starts_with("-")) {
      a.remove_prefix(1);
    } else {
      continue;
    }
    if (a == "login") {
      if (i + 1 < argc) scrubValue(argv[++i]);
    } else if (a.starts_with("login=")) {
      scrubValue(argv[i] + (std::string_view(argv[i]).size() - a.size()) + 6);
    }
  }
}

}  // namespace quev::app
