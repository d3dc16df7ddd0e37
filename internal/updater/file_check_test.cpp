// The package check on an open descriptor: size and digest, from the first byte.
#include "updater/file_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "common/sha256.hpp"
#include "common/temp_dir.hpp"

namespace quev::updater {
namespace {

namespace fs = std::filesystem;

TEST(FileCheck, SizeAndDigestFromTheFirstByte) {
  const std::string pkg(300000, 'p');  // longer than one read
  const std::string sha = common::Sha256Hex(pkg);
  struct Case {
    const char* what;
    std::string held;
    off_t offset;  // where the descriptor stands when it is handed over
    bool match;
  };
  const Case cases[] = {
      {"same", pkg, 0, true},
      {"read to its end already", pkg, static_cast<off_t>(pkg.size()), true},
      {"one byte changed", std::string(pkg).replace(150000, 1, "q"), 0, false},
      {"one byte short", pkg.substr(1), 0, false},
  };
  for (const auto& c : cases) {
    common::TempDir tmp;
    const fs::path p = tmp.path() / "pkg";
    std::ofstream(p, std::ios::binary) << c.held;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::lseek(fd, c.offset, SEEK_SET);
    auto ok = FileMatches(fd, p, static_cast<int64_t>(pkg.size()), sha);
    ::close(fd);
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(*ok, c.match) << c.what;
  }
}

}  // namespace
}  // namespace quev::updater
