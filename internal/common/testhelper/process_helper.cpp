// A small program the process tests start: it reports how it was started.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "echo") {  // each argument on a line of its own
    for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
    return 0;
  }
  if (mode == "cat") {  // standard input to standard output, to its end
    int c;
    while ((c = std::getchar()) != EOF) std::putchar(c);
    return 0;
  }
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  if (mode == "both") {  // a line on each output stream
    std::fputs("out\n", stdout);
    std::fflush(stdout);
    std::fputs("err\n", stderr);
    return 0;
  }
  if (mode == "sleep" && argc > 2) {
    ::sleep(static_cast<unsigned>(std::atoi(argv[2])));
    return 0;
  }
  if (mode == "signal") {
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
    return 1;
  }
  if (mode == "facts" && argc > 2) {  // session id and standard input into the named file
    char in[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/fd/0", in, sizeof in - 1);
    if (n < 0) std::strcpy(in, "none");
    FILE* f = std::fopen(argv[2], "w");
    if (f == nullptr) return 3;
    std::fprintf(f, "%d %s\n", int(::getsid(0)), in);
    std::fclose(f);
    return 0;
  }
  return 2;
}
