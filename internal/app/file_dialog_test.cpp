// The open-file dialog against a stand-in zenity that records its arguments.
#include "app/file_dialog.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/temp_dir.hpp"

namespace quev::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = R"(#!/bin/sh
printf '%s\n' "$@" > "$QUEV_FAKE_ARGS"
printf '%s' "$QUEV_FAKE_OUT"
if [ "$QUEV_FAKE_EXIT" = kill ]; then kill -9 $$; fi
exit "$QUEV_FAKE_EXIT"
)";

const std::vector<std::string> kArgs = {
    "--file-selection",
    "--title=Load Image",
    "--file-filter=Images (*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff) | *.png *.jpg *.jpeg *.bmp *.tif *.tiff",
    "--file-filter=All files (*.*) | *",
};

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* p = ::getenv("PATH");
    savedPath_ = p != nullptr ? p : "";
    fs::create_directory(bin_.path() / "bin");
    fs::create_directory(bin_.path() / "empty");
    fs::create_directory(bin_.path() / "start");
    std::ofstream(bin_.path() / "file.png") << "x";
    const fs::path script = bin_.path() / "bin" / "zenity";
    std::ofstream(script) << kScript;
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (bin_.path() / "bin").c_str(), 1);
    ::setenv("QUEV_FAKE_ARGS", args().c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    for (const char* v : {"QUEV_FAKE_ARGS", "QUEV_FAKE_OUT", "QUEV_FAKE_EXIT"}) ::unsetenv(v);
  }
  std::string args() const { return (bin_.path() / "args.txt").string(); }
  std::vector<std::string> Recorded() const {
    std::ifstream in(args());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  common::TempDir bin_{"quev-dialog"};
  std::string savedPath_;
};

TEST_F(FileDialog, ExitStatusGivesPathCancelOrError) {
  const struct {
    const char* out;
    const char* exit;
    std::string want, wantErr;
  } cases[] = {
      {"/data/a b.png\n", "0", "/data/a b.png", ""},
      {"/data/first.png\n/data/second.png\n", "0", "/data/first.png", ""},
      {"/data/no-newline.tif", "0", "/data/no-newline.tif", ""},
      {"", "0", "", ""},  // nothing chosen: cancelled
      {"", "1", "", ""},
      {"/data/ignored.png\n", "1", "", ""},
      {"", "5", "", "file dialog error 0x5"},
      {"", "255", "", "file dialog error 0xff"},
      {"", "kill", "", "file dialog error 0x89"},
  };
  for (const auto& c : cases) {
    ::setenv("QUEV_FAKE_OUT", c.out, 1);
    ::setenv("QUEV_FAKE_EXIT", c.exit, 1);
    auto r = pickImageFile("");
    if (c.wantErr.empty()) {
      ASSERT_TRUE(r) << c.exit << ": " << r.error().Message();
      EXPECT_EQ(*r, c.want) << c.out;
    } else {
      ASSERT_FALSE(r) << c.exit;
      EXPECT_EQ(r.error().Message(), c.wantErr);
    }
  }
}

TEST_F(FileDialog, StartsInTheFolderOnlyWhenItIsOne) {
  ::setenv("QUEV_FAKE_EXIT", "1", 1);
  const std::string start = (bin_.path() / "start").string();
  const struct {
    std::string folder;
    std::string filename;  // empty: no --filename
  } cases[] = {
      {"", ""},
      {start, "--filename=" + start + "/"},
      {start + "/", "--filename=" + start + "/"},
      {"/", "--filename=/"},
      {(bin_.path() / "missing").string(), ""},
      {(bin_.path() / "file.png").string(), ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(pickImageFile(c.folder)) << c.folder;
    std::vector<std::string> want = kArgs;
    if (!c.filename.empty()) want.push_back(c.filename);
    EXPECT_EQ(Recorded(), want) << c.folder;
  }
}

TEST_F(FileDialog, WithoutZenityTheSentinel) {
  ::setenv("PATH", (bin_.path() / "empty").c_str(), 1);
  auto r = pickImageFile("");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "no file dialog on this platform");
  EXPECT_TRUE(r.error().Is(ErrNoFileDialog));
  common::Error wrapped = common::Wrapf(r.error(), "load image: {}", r.error());
  EXPECT_TRUE(wrapped.Is(ErrNoFileDialog));
  EXPECT_FALSE(common::Error("no file dialog on this platform").Is(ErrNoFileDialog)) << "identity, not text";
}

}  // namespace
}  // namespace quev::app
