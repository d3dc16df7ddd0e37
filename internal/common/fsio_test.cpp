#include "common/fsio.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/parallel.hpp"

namespace quev::common {
namespace {
namespace fs = std::filesystem;

class FsioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fsio-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FsioTest, AtomicWriteReplacesTargetAndLeavesNoTemporary) {
  ASSERT_TRUE(MakeDirs(dir_ / "a" / "b"));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  fs::path target = dir_ / "a" / "b" / "snap.json";
  ASSERT_TRUE(WriteFileAtomic(target, "one"));
  ASSERT_TRUE(WriteFileAtomic(target, "two", ".golden-", ".tmp"));
  EXPECT_EQ(ReadFile(target, 100).value(), "two");
  int entries = 0;
  for (auto& e : fs::directory_iterator(target.parent_path())) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(FsioTest, FailedRenameRemovesTemporary) {
  ASSERT_TRUE(MakeDirs(dir_ / "target-is-dir" / "child"));
  auto st = WriteFileAtomic(dir_ / "target-is-dir", "x");
  EXPECT_FALSE(st);
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_)) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);  // only the folder itself
}

TEST_F(FsioTest, ReadRefusesMissingAndOversizedFiles) {
  auto missing = ReadFile(dir_ / "nope", 10);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(ErrNotExist));
  ASSERT_TRUE(MakeDirs(dir_));
  ASSERT_TRUE(WriteFileAtomic(dir_ / "big", std::string(11, 'x')));
  EXPECT_FALSE(ReadFile(dir_ / "big", 10));
  EXPECT_TRUE(ReadFile(dir_ / "big", 11));
}

TEST_F(FsioTest, ReadGivesEveryByteWhateverTheSizeAndTheWorkers) {
  ASSERT_TRUE(MakeDirs(dir_));
  // Around the size from which blocks are read side by side, and odd tails of a block.
  for (size_t size : {size_t{0}, size_t{1}, (size_t{8} << 20) - 1, (size_t{9} << 20) + 12345}) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    ASSERT_TRUE(WriteFileAtomic(dir_ / "f", data));
    for (int workers : {1, 3, 16}) {
      ScopedWorkers w(workers);
      auto got = ReadFile(dir_ / "f", size_t{1} << 30);
      ASSERT_TRUE(got) << size;
      EXPECT_TRUE(*got == data) << size << " bytes, " << workers << " workers";
    }
  }
}

}  // namespace
}  // namespace quev::common
