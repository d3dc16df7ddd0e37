// A stand-in teach program for the update tests: it writes its folder and its arguments, a line
// each, into "started.txt" beside itself, and ends.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  std::string dir(self, static_cast<size_t>(n));
  dir.resize(dir.rfind('/'));
  std::string text = dir + "\n";
  for (int i = 0; i < argc; ++i) text += std::string(argv[i]) + "\n";
  // Written whole under another name first, so a reader never sees half of it.
  const std::string part = dir + "/started.txt.part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) return 1;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok) return 1;
  return std::rename(part.c_str(), (dir + "/started.txt").c_str()) == 0 ? 0 : 1;
}
