// The camera program run as a process on a small sample machine: messages, exit codes, files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/fsio.hpp"
#include "snap/files.hpp"

namespace {
namespace fs = std::filesystem;

struct Run {
  int code = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a program with its output and error streams captured in files under dir.
Run Exec(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir,
         const std::vector<std::string>& env = {}) {
  fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Run r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

class CameraCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("camera-cli-" + std::to_string(getpid())));
    fs::create_directories(*root_);
    Run r = Exec(QUEV_MKREF_EXE, {"-out", (*root_ / "ref").string(), "-small"}, *root_);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
  }
  void SetUp() override {
    dir_ = *root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
  }

  // Runs camera on the sample machine; no configuration file is found from the test folder.
  Run Camera(std::vector<std::string> args) {
    std::vector<std::string> full = {"-config", (dir_ / "none.toml").string(), "-ref", (*root_ / "ref").string()};
    full.insert(full.end(), args.begin(), args.end());
    return Exec(QUEV_CAMERA_EXE, full, dir_);
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  static fs::path* root_;
  fs::path dir_;
};
fs::path* CameraCli::root_ = nullptr;

}  // namespace
