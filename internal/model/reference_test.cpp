// Finding the reference directory and the configuration the programs start with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/model.hpp"
#include "testutil.hpp"

namespace quev::model {
namespace {
namespace fs = std::filesystem;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;

// True when a "reference" folder lies in or above the test program's folder, which the search
// would find before the working folder.
bool ReferenceNearProgram() {
  fs::path dir = fs::path(config::ProgramPath()).parent_path();
  for (int i = 0; i <= 5 && !dir.empty(); ++i, dir = dir.parent_path()) {
    if (fs::exists(dir / "reference")) return true;
    if (dir == dir.parent_path()) break;
  }
  return false;
}

TEST(FindReferenceRoot, CandidatesInOrder) {
  if (ReferenceNearProgram()) GTEST_SKIP() << "a reference folder lies near the test program";
  TempDir tmp;
  fs::create_directories(tmp.path() / "explicit" / "BM");
  fs::create_directories(tmp.path() / "env" / "FM1");
  fs::create_directories(tmp.path() / "reference" / "FM2");
  fs::create_directories(tmp.path() / "a" / "b");
  fs::create_directories(tmp.path() / "plain" / "fm1");  // the host names are exact
  ScopedCwd cwd(tmp.path() / "a" / "b");
  {
    ScopedEnv env("QUEV_REFERENCE_DIR", tmp.str("env").c_str());
    EXPECT_EQ(FindReferenceRoot(tmp.str("explicit")).value_or(""), tmp.str("explicit"));
    EXPECT_EQ(FindReferenceRoot("../../explicit/").value_or(""), tmp.str("explicit"));
    EXPECT_EQ(FindReferenceRoot(tmp.str("plain")).value_or(""), tmp.str("env"));
    EXPECT_EQ(FindReferenceRoot("").value_or(""), tmp.str("env"));
  }
  ScopedEnv unset("QUEV_REFERENCE_DIR", nullptr);
  // Two levels above the working folder.
  EXPECT_EQ(FindReferenceRoot("").value_or(""), tmp.str("reference"));
  fs::remove_all(tmp.path() / "reference");
  auto none = FindReferenceRoot(tmp.str("plain"));
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(ErrNoReference));
  EXPECT_EQ(none.error().Message(), "reference directory not found");
}

TEST(ResolveConfig, DefaultMachineForTheReferenceDirectory) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "ref" / "FM1");
  ScopedEnv env("QUEV_REFERENCE_DIR", tmp.str("ref").c_str());
  StartConfig r = ResolveConfig(tmp.str("conf/quev.toml"), "", "");
  EXPECT_EQ(r.Path, tmp.str("conf/quev.toml"));
  ASSERT_TRUE(r.Config) << r.Config.error().Message();
  config::Config want = config::Default(tmp.str("ref"));
  want.BaseDir = tmp.str("conf");
  EXPECT_EQ(*r.Config, want);
  EXPECT_FALSE(fs::exists(tmp.path() / "conf"));  // nothing is written
}

TEST(ResolveConfig, OverridesOnALoadedFile) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "ref");
  const std::string path = tmp.str("quev.toml");
  std::ofstream(path) << "active = 'a'\n[[machine]]\nname = 'a'\n[[machine]]\nname = 'reference'\naddress = 'x'\n"
                         "[[machine]]\nname = 'Line B'\n";
  struct Case {
    std::string ref, machine;
    std::vector<std::string> names;
    std::string active;
  } cases[] = {
      {"", "", {"a", "reference", "Line B"}, "a"},
      {"", "line b", {"a", "reference", "Line B"}, "Line B"},
      {"", "REFERENCE", {"a", "reference", "Line B"}, "reference"},
      {"", "unknown", {"a", "reference", "Line B"}, "a"},
      {tmp.str("ref"), "", {"a", "REFERENCE", "Line B"}, "REFERENCE"},
      {tmp.str("ref"), "a", {"a", "REFERENCE", "Line B"}, "a"},
  };
  for (const auto& c : cases) {
    StartConfig r = ResolveConfig(path, c.ref, c.machine);
    ASSERT_TRUE(r.Config) << r.Config.error().Message();
    std::vector<std::string> names;
    for (const auto& m : r.Config->Machines) names.push_back(m.Name);
    EXPECT_EQ(names, c.names) << c.ref << " " << c.machine;
    EXPECT_EQ(r.Config->Active, c.active) << c.ref << " " << c.machine;
    EXPECT_EQ(r.Config->BaseDir, tmp.str());
  }
  ScopedCwd cwd(tmp.path());
  StartConfig rel = ResolveConfig(path, "ref/", "");
  ASSERT_TRUE(rel.Config);
  EXPECT_EQ(rel.Config->Machines[1], (config::Machine{"REFERENCE", "localhost", tmp.str("ref/FM1"),
                                                      tmp.str("ref/FM2"), tmp.str("ref/BM")}));
}

TEST(ResolveConfig, UnreadableFileIsTheOnlyFailure) {
  TempDir tmp;
  const std::string path = tmp.str("quev.toml");
  std::ofstream(path) << "[[machine]]\nname = bare\n";
  StartConfig r = ResolveConfig(path, tmp.str(), "");
  EXPECT_EQ(r.Path, path);
  ASSERT_FALSE(r.Config);
  EXPECT_EQ(r.Config.error().Message(), path + R"(: line 2: unsupported value "bare")");
  fs::remove(path);
  fs::create_directory(path);  // a folder is no file: the default is used
  StartConfig d = ResolveConfig(path, "", "");
  ASSERT_TRUE(d.Config);
  EXPECT_EQ(d.Config->Machines.size(), 1u);
}

}  // namespace
}  // namespace quev::model
