// A stand-in for a released program in the update tests: writes its arguments, separated by
// blanks, into "marker.txt" beside itself and ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return 1;
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  std::ofstream(self.parent_path() / "marker.txt") << line;
  return 0;
}
