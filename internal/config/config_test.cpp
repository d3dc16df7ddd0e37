// Validation, the reference machine, host path resolution, the file search, loading and saving.
#include "config/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/fsio.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"

namespace quev::config {
namespace {
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir : common::TempDir {
  TempDir() : common::TempDir("quev-config") {}
};

// Runs the test body in another working folder and restores the old one.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

using common::ScopedEnv;

void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

Config WithNames(std::initializer_list<const char*> names) {
  Config c;
  for (const char* n : names) c.Machines.push_back({n, "", "", "", ""});
  return c;
}

TEST(ConfigValidate, FirstFaultInListOrder) {
  struct Case {
    Config cfg;
    std::string want;  // empty: valid
  } cases[] = {
      {Config{}, "no machines configured"},
      {WithNames({"a", " \t"}), "machine 2 has an empty name"},
      {WithNames({"Line A", " line a "}), R"(duplicate machine name "line a")"},
      {WithNames({"x", "", "X"}), "machine 2 has an empty name"},
      {WithNames({"a\"b", "A\"B"}), R"(duplicate machine name "A\"B")"},
      {WithNames({"a", "b", "c"}), ""},
  };
  for (const auto& c : cases) {
    auto st = Validate(c.cfg);
    EXPECT_EQ(st ? "" : st.error().Message(), c.want);
  }
}

TEST(ConfigReference, UpsertReplacesInPlaceOrAppends) {
  Config c = WithNames({"a", "reference", "b"});
  c.Machines[1].Address = "10.0.0.1";
  UpsertReference(c, "/data/ref");
  ASSERT_EQ(c.Machines.size(), 3u);
  EXPECT_EQ(c.Machines[1], (Machine{"REFERENCE", "localhost", "/data/ref/FM1", "/data/ref/FM2", "/data/ref/BM"}));
  EXPECT_EQ(c.Machines[2].Name, "b");
  EXPECT_EQ(c.Active, "REFERENCE");

  Config d = WithNames({"a"});
  UpsertReference(d, "");
  ASSERT_EQ(d.Machines.size(), 2u);
  EXPECT_EQ(d.Machines[1], (Machine{"REFERENCE", "localhost", "FM1", "FM2", "BM"}));
  EXPECT_EQ(d.Active, "REFERENCE");
  Config want;
  want.Active = "REFERENCE";
  want.Machines = {{"REFERENCE", "localhost", "/r/FM1", "/r/FM2", "/r/BM"}};
  EXPECT_EQ(Default("/r/"), want);
}

TEST(ConfigReference, ActiveIndexMatchesExactly) {
  Config c = WithNames({"a", "LINE", "line"});
  c.Active = "line";
  EXPECT_EQ(ActiveIndex(c), 2u);
  c.Machines.pop_back();
  EXPECT_EQ(ActiveIndex(c), 0u);  // only "LINE" is left: no exact match
  Config empty;
  empty.Active = "x";
  EXPECT_EQ(ActiveIndex(empty), 0u);
  Machine m{"n", "", "p1", "p2", "p3"};
  EXPECT_EQ(HostPath(m, "FM2"), "p2");
  EXPECT_EQ(HostPath(m, "bm"), "");
}

TEST(ConfigPaths, ResolvePath) {
  Config base;
  struct Case {
    std::string base, in, want;
  } cases[] = {
      {"/etc/quev", "", ""},
      {"/etc/quev", "FM1", "/etc/quev/FM1"},
      {"/etc/quev", "./a//b/../FM1/", "/etc/quev/a/FM1"},
      {"/etc/quev", "../../../up", "/up"},
      {"/etc/quev", R"(D:\data\FM1)", R"(D:\data\FM1)"},
      {"/etc/quev", "c:/data", "c:/data"},
      {"/etc/quev", R"(\\srv\share\FM1)", R"(\\srv\share\FM1)"},
      {"/etc/quev", "//srv/share", "//srv/share"},
      {"/etc/quev", "/abs/FM1", "/abs/FM1"},
      {"/etc/quev", "D:rel", "/etc/quev/D:rel"},
      {"", "FM1", "FM1"},
      {".", "FM1", "FM1"},
      {"conf", "../FM1", "FM1"},
  };
  for (const auto& c : cases) {
    base.BaseDir = c.base;
    EXPECT_EQ(ResolvePath(base, c.in), c.want) << c.base << " + " << c.in;
  }
}

TEST(ConfigPaths, UNCServerOnly) {
  struct Case {
    std::string in;
    bool want;
  } cases[] = {
      {R"(\\srv)", true},      {R"(\\srv\)", true},      {"//srv//", true},   {R"(/\srv\/)", true},
      {R"(\\srv\share)", false}, {R"(\\\srv)", false},  {R"(\\)", false},    {"/srv", false},
      {R"(\\s\\x)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUNCServerOnly(c.in), c.want) << c.in;
}

TEST(ConfigResolve, ExplicitPathWinsEvenWhenMissing) {
  TempDir dir;
  WriteText(dir.path() / "env.toml", "");
  ScopedEnv env("QUEV_CONFIG", (dir.path() / "env.toml").string());
  Resolved r = Resolve((dir.path() / "missing.toml").string());
  EXPECT_EQ(r.Path, (dir.path() / "missing.toml").string());
  EXPECT_FALSE(r.Found);
  fs::create_directory(dir.path() / "folder.toml");
  EXPECT_FALSE(Resolve((dir.path() / "folder.toml").string()).Found);
  r = Resolve("");
  EXPECT_EQ(r.Path, (dir.path() / "env.toml").string());
  EXPECT_TRUE(r.Found);
}

TEST(ConfigResolve, FallsBackToWorkingFolderThenBesideTheProgram) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ScopedEnv env("QUEV_CONFIG", dir.path().string());  // a folder: ignored
  std::string beside = (fs::path(ProgramPath()).parent_path() / "quev.toml").string();
  ASSERT_FALSE(fs::exists(beside));
  Resolved r = Resolve("");
  EXPECT_EQ(r.Path, beside);
  EXPECT_FALSE(r.Found);
  WriteText(dir.path() / "quev.toml", "");
  r = Resolve("");
  EXPECT_EQ(r.Path, (fs::current_path() / "quev.toml").string());
  EXPECT_TRUE(r.Found);

  // With a file in both places the one beside the program wins. No other test of this program
  // looks beside it, so the file can sit there while this test runs.
  WriteText(beside, "");
  struct RemoveAtEnd {
    std::string path;
    ~RemoveAtEnd() { std::filesystem::remove(path); }
  } cleanup{beside};
  r = Resolve("");
  EXPECT_EQ(r.Path, beside);
  EXPECT_TRUE(r.Found);
}

TEST(ConfigFile, SaveThenLoad) {
  TempDir dir;
  Config c = Default("FM");
  c.Theme = "dark";
  std::string target = (dir.path() / "new" / "sub" / "quev.toml").string();
  ASSERT_TRUE(Save(c, target));
  auto back = Load(target);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(back->BaseDir, (dir.path() / "new" / "sub").string());
  back->BaseDir.clear();
  EXPECT_EQ(*back, c);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "new" / "sub"), fs::directory_iterator{}), 1);
}

TEST(ConfigFile, SaveToABareNameUsesTheWorkingFolder) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ASSERT_TRUE(Save(Default(""), "quev.toml"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"quev.toml"});
  auto back = Load("quev.toml");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->BaseDir, ".");
  EXPECT_EQ(ResolvePath(*back, "FM1"), "FM1");
}

TEST(ConfigFile, FailuresLeaveTheTargetAndNoTemporary) {
  TempDir dir;
  fs::create_directory(dir.path() / "target.toml");  // a folder cannot be replaced by a file
  auto st = Save(Default(""), (dir.path() / "target.toml").string());
  ASSERT_FALSE(st);
  EXPECT_TRUE(fs::is_directory(dir.path() / "target.toml"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

  WriteText(dir.path() / "blocker", "");
  EXPECT_FALSE(Save(Default(""), (dir.path() / "blocker" / "quev.toml").string()));
}

TEST(ConfigFile, LoadErrors) {
  TempDir dir;
  std::string path = (dir.path() / "quev.toml").string();
  auto missing = Load(path);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(common::ErrNotExist));

  WriteText(path, "active = 'a'\n\nlang = en\n");
  auto bad = Load(path);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), path + R"(: line 3: unsupported value "en")");
  ASSERT_NE(bad.error().Cause(), nullptr);
  EXPECT_EQ(bad.error().Cause()->Message(), R"(line 3: unsupported value "en")");

  WriteText(path, std::string(kMaxFileBytes + 1, '#'));
  EXPECT_FALSE(Load(path));
}

}  // namespace
}  // namespace quev::config
