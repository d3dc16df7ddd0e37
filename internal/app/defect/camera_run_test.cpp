// Finding the camera program without trusting the working folder, and running it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/session_files.hpp"
#include "common/temp_dir.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test.
class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

fs::path Script(const fs::path& path, const std::string& body, bool executable = true) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
  return path;
}

TEST(CameraExe, TheEnvironmentThenAbsoluteSearchPathEntriesNeverTheWorkingFolder) {
  common::TempDir dir("quev-camexe");
  const fs::path d = dir.path();
  const fs::path named = Script(d / "named" / "cam", "exit 0");
  const fs::path onPath = Script(d / "bin" / "camera", "exit 0");
  Script(d / "plain" / "camera", "exit 0", false);
  Script(d / "work" / "camera", "exit 0");
  fs::create_symlink(named, d / "link");
  const fs::path here = fs::current_path();
  fs::current_path(d / "work");
  struct Case {
    const char* name;
    std::string env, path, want;
  } cases[] = {
      {"named file", named.string(), (d / "bin").string(), named.string()},
      {"named folder", (d / "named").string(), (d / "bin").string(), onPath.string()},
      {"named link", (d / "link").string(), (d / "bin").string(), onPath.string()},
      {"named nothing", (d / "none").string(), (d / "bin").string(), onPath.string()},
      {"empty and relative entries", "", "::.:work:" + (d / "plain").string(), ""},
      {"after a relative entry", "", ".:" + (d / "plain").string() + ":" + (d / "bin").string(), onPath.string()},
  };
  for (const auto& c : cases) {
    Env env(kCameraExeEnv, c.env);
    Env path("PATH", c.path);
    EXPECT_EQ(findCameraExe(), c.want) << c.name;
  }
  fs::current_path(here);
}

// A description that passes validation.
snap::Meta Described() {
  auto scene = testing::MakeScene(10, 10);
  return camera::NewMeta(scene.get(), camera::DefaultRecipe(scene.get(), 0, 1));
}

class CameraRun : public ::testing::Test {
 protected:
  void SetUp() override { tmp_.emplace("TMPDIR", dir_.path() / "tmp"), fs::create_directories(dir_.path() / "tmp"); }
  void TearDown() override { tmp_.reset(); }
  bool TempLeft() const { return !fs::is_empty(dir_.path() / "tmp"); }

  common::TempDir dir_{"quev-camrun"};
  std::optional<Env> tmp_;  // the temporary folder of the run lies here
};

TEST_F(CameraRun, AFailingProgramGivesTheTailOfItsOutput) {
  const fs::path args = dir_.path() / "args";
  const std::string noise(500, 'n');
  const fs::path exe = Script(dir_.path() / "camera",
                              "for a in \"$@\"; do echo \"$a\" >> " + args.string() + "; done\n"
                              "test -f \"$2\" || exit 9\n"
                              "echo " + noise + "tail\necho ' late  ' >&2\nexit 3");
  const snap::Meta meta = Described();
  auto got = cameraCapture(exe.string(), meta, "/out/dir", {0, 1, 2}, true);
  ASSERT_FALSE(got);
  // 513 bytes of output: the last 400, trimmed.
  EXPECT_EQ(got.error().Message(), "camera: exit status 3: " + std::string(387, 'n') + "tail\n late");
  std::ifstream f(args);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(fs::path(lines[1]).filename(), "snap.json");
  EXPECT_TRUE(fs::path(lines[1]).parent_path().filename().string().starts_with("quev-studio-"));
  lines[1] = "IN";
  EXPECT_EQ(lines, (std::vector<std::string>{"-in", "IN", "-out", "/out/dir", "-mode", "image", "-channels",
                                             "red,green,blue", "-good"}));
  EXPECT_FALSE(TempLeft());
}

TEST_F(CameraRun, AProgramThatHangsIsKilledAndOneThatIsMissingFails) {
  const fs::path exe = Script(dir_.path() / "camera", "echo started\nsleep 30");
  const snap::Meta meta = Described();
  const auto start = std::chrono::steady_clock::now();
  auto hung = cameraCapture(exe.string(), meta, "/out", {1}, false, std::chrono::milliseconds(300));
  ASSERT_FALSE(hung);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(hung.error().Message(), "camera: killed after the time limit: started");
  EXPECT_FALSE(TempLeft());

  auto missing = cameraCapture((dir_.path() / "none").string(), meta, "/out", {1}, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(), "camera: start " + (dir_.path() / "none").string() + ": no such file or directory");
  EXPECT_FALSE(TempLeft());
}

TEST_F(CameraRun, RunCameraPassesItsArgumentsAndReportsHowItEnded) {
  const fs::path args = dir_.path() / "argv";
  const std::string record = "for a in \"$@\"; do echo \"$a\" >> " + args.string() + "; done\n";
  struct Case {
    const char* name;
    std::string body;
    bool good;
    std::chrono::milliseconds limit;
    std::string want;  // empty: success
  } cases[] = {
      {"success", "exit 0", false, kCameraLimit, ""},
      {"good last", "exit 0", true, kCameraLimit, ""},
      {"long output then exit 3", "head -c 1000 /dev/zero | tr '\\0' x; echo ' last  '; exit 3", false,
       kCameraLimit, "camera: exit status 3: " + std::string(392, 'x') + " last"},
      {"hung", "echo started; exec sleep 30", false, std::chrono::milliseconds(200),
       "camera: killed after the time limit: started"},
      {"100 MiB then boom", "head -c 104857600 /dev/zero; echo boom; exit 3", false, kCameraLimit, ""},
  };
  for (const auto& c : cases) {
    fs::remove(args);
    const fs::path exe = Script(dir_.path() / "camera", record + c.body);
    auto st = runCamera(exe.string(), "X", "Y", {1}, c.good, c.limit);
    if (std::string_view(c.name).starts_with("100 MiB")) {
      ASSERT_FALSE(st) << c.name;
      EXPECT_TRUE(st.error().Message().ends_with("boom")) << c.name;
      EXPECT_LE(st.error().Message().size(), 30 + kCameraOutputTail) << c.name;
      continue;
    }
    if (c.want.empty()) {
      EXPECT_TRUE(st) << c.name;
    } else {
      ASSERT_FALSE(st) << c.name;
      EXPECT_EQ(st.error().Message(), c.want) << c.name;
    }
    std::ifstream f(args);
    std::vector<std::string> got;
    for (std::string l; std::getline(f, l);) got.push_back(l);
    std::vector<std::string> want = {"-in", "X", "-out", "Y", "-mode", "image", "-channels", "green"};
    if (c.good) want.push_back("-good");
    EXPECT_EQ(got, want) << c.name;
  }
}

}  // namespace
}  // namespace quev::app::defect
