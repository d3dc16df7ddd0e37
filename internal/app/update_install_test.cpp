// Installing a downloaded release: the installer hand-off and the portable folder's swap, on a
// program folder made in the test's own folder.
#include "app/update_install.hpp"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/update_archive_test.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"

namespace quev::app {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the archive and folder helpers
using files = std::map<std::string, std::string>;

const std::string& stub() {
  static const std::string bytes = slurp(QUEV_UPDATE_STUB);
  return bytes;
}

// A program folder with an old teach program, a file no package holds and two subfolders.
struct programFolder {
  common::TempDir tmp;
  fs::path P = tmp.path() / "P";
  std::vector<std::vector<std::string>> started;
  detail::Starter record = [this](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return common::Status{};
  };

  programFolder() {
    spit(P / "dorvane", "old teach");
    spit(P / "keep.txt", "mine");
    spit(P / "lib/a.so", "old a");
    spit(P / "data/x.txt", "x");
    fs::create_directories(P / "updates");
  }
  fs::path staged() const { return P / "updates" / "staged"; }

  // The package file as downloaded, with what the release says of it.
  installPackage package(const std::string& name, const std::string& bytes) const {
    const fs::path at = P / "updates" / name;
    spit(at, bytes);
    return {at, static_cast<int64_t>(bytes.size()), common::Sha256Hex(bytes)};
  }
  installPackage zip(const std::vector<zipEntry>& entries, bool store = false) const {
    const fs::path at = tmp.path() / "made.zip";
    EXPECT_TRUE(writeZip(at, entries, store));
    return package("update.zip", slurp(at));
  }
  // P as the program sees it: the updates folder aside.
  files installed() const {
    files t = tree(P);
    std::erase_if(t, [](const auto& kv) { return kv.first.starts_with("updates"); });
    return t;
  }
};

TEST(UpdateInstall, PortableMarkerOfAnyKind) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    bool portable;
  };
  const Case cases[] = {
      {"file", [](const fs::path& p) { spit(p, ""); }, true},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, true},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, true},
      {"nothing", [](const fs::path&) {}, false},
  };
  for (const auto& c : cases) {
    common::TempDir tmp;
    c.make(tmp.path() / "portable.txt");
    EXPECT_EQ(portableAt(tmp.path()), c.portable) << c.what;
    detail::setTestHooks(tmp.path(), {});
    EXPECT_EQ(isPortable(), c.portable) << c.what;
    detail::setTestHooks({}, {});
  }
  auto self = executableDir();
  ASSERT_TRUE(self);
  EXPECT_TRUE(fs::exists(*self / "app_tests"));
}

TEST(UpdateInstall, InstallerHandOff) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string err;  // empty: started
  };
  const Case cases[] = {
      {"program", stub(), ""},
      {"script", "#!/bin/sh\necho hi\n", "starting Setup.run: not a program this system can run"},
      {"32-bit", std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(60, '\0'),
       "starting Setup.run: not a program this system can run"},
      {"short", "\x7f" "ELF", "starting Setup.run: not a program this system can run"},
  };
  for (const auto& c : cases) {
    programFolder f;
    const installPackage pkg = f.package("Setup.run", c.bytes);
    fs::permissions(pkg.path, fs::perms(0644));
    auto st = detail::launchInstallerWith(pkg, f.record);
    if (!c.err.empty()) {
      ASSERT_FALSE(st) << c.what;
      EXPECT_EQ(st.error().Message(), c.err);
      EXPECT_TRUE(f.started.empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(st) << st.error().Message();
    const std::string abs = fs::absolute(pkg.path).string();
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_EQ(f.started[0], (std::vector<std::string>{abs, "-silent", "-dir", (f.P / "updates").string(), "-launch"}));
    struct stat sb{};
    ASSERT_EQ(::stat(pkg.path.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 07777, 0755);
  }
}

// A package that changed after its download is removed before anything uses it.
TEST(UpdateInstall, ChangedPackageIsRemoved) {
  for (bool portable : {false, true}) {
    programFolder f;
    installPackage pkg = portable ? f.zip({{"dorvane", stub(), S_IFREG | 0755}}) : f.package("Setup.run", stub());
    std::string bytes = slurp(pkg.path);
    bytes[bytes.size() / 2] ^= 1;
    spit(pkg.path, bytes);
    const files before = f.installed();
    auto st = portable ? detail::portableInstallAt(pkg, f.P, f.record) : detail::launchInstallerWith(pkg, f.record);
    ASSERT_FALSE(st) << portable;
    EXPECT_EQ(st.error().Message(), "the downloaded package no longer matches the release (size or sha256), removed");
    EXPECT_FALSE(fs::exists(pkg.path)) << portable;
    EXPECT_FALSE(fs::exists(f.staged())) << portable;
    EXPECT_TRUE(f.started.empty()) << portable;
    EXPECT_EQ(f.installed(), before) << portable;
  }
}

TEST(UpdateInstall, PortableSwapReplacesAndStartsTheTeachProgram) {
  programFolder f;
  const installPackage pkg = f.zip({{"dorvane", stub(), S_IFREG | 0755},
                                    {"lib/a.so", "new a"},
                                    {"lib/plugins/b.so", "new b"},
                                    {"new.txt", "n"}});
  // The one real start: the stub writes where it runs from and its arguments.
  int starts = 0;
  auto st = detail::portableInstallAt(pkg, f.P, [&](const std::vector<std::string>& argv) {
    ++starts;
    return detail::startDetached(argv);
  });
  ASSERT_TRUE(st) << st.error().Message();
  EXPECT_EQ(starts, 1);
  const fs::path marker = f.P / "started.txt";
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !fs::exists(marker) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string dorvane = (f.P / "dorvane").string();
  EXPECT_EQ(slurp(marker), f.P.string() + "\n" + dorvane + "\n");
  fs::remove(marker);

  EXPECT_EQ(f.installed(), (files{{"data", "<folder>"},
                                  {"data/x.txt", "x"},
                                  {"dorvane", stub()},
                                  {"keep.txt", "mine"},
                                  {"lib", "<folder>"},
                                  {"lib/a.so", "new a"},
                                  {"lib/plugins", "<folder>"},
                                  {"lib/plugins/b.so", "new b"},
                                  {"new.txt", "n"}}));
  EXPECT_FALSE(fs::exists(f.staged()));
  struct stat sb{};
  ASSERT_EQ(::stat((f.P / "lib/plugins").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0755);
}

// Whatever fails, the installed folder stays as it was and nothing is started.
TEST(UpdateInstall, FailedPortableInstallLeavesTheFolder) {
  auto many = [] {
    std::vector<zipEntry> e;
    for (int i = 0; i < 100000; ++i) e.push_back({"f" + std::to_string(i), ""});
    return e;
  };
  struct Case {
    const char* what;
    std::vector<zipEntry> entries;
    std::string (*spoil)(std::string);  // the archive's bytes as downloaded
    std::string prefix;
  };
  const zipEntry teach{"dorvane", stub(), S_IFREG | 0755};
  const Case cases[] = {
      {"teach program in bin/", {{"bin/dorvane", stub(), S_IFREG | 0755}}, nullptr,
       "the update package has no dorvane: "},
      {"teach program a folder", {{"dorvane", "", S_IFDIR | 0755}}, nullptr, "the update package has no dorvane: "},
      {"teach program a script", {{"dorvane", "#!/bin/sh\n", S_IFREG | 0755}}, nullptr,
       "the update package has no dorvane: "},
      {"teach program not executable", {{"dorvane", stub(), S_IFREG | 0644}}, nullptr,
       "the update package has no dorvane: "},
      {"empty file", {teach}, [](std::string) { return std::string(); }, "unpacking the update: "},
      {"truncated", {teach}, [](std::string b) { return b.substr(0, b.size() / 2); }, "unpacking the update: "},
      {"not a zip", {teach}, [](std::string b) { return "junk" + b.substr(4); }, "unpacking the update: "},
      {"100,000 entries", many(), nullptr, "unpacking the update: "},
      {"duplicate names",
       {teach, {"dup1", "a"}, {"dup2", "b"}},
       [](std::string b) {
         for (size_t at; (at = b.find("dup2")) != std::string::npos;) b[at + 3] = '1';
         return b;
       },
       "unpacking the update: "},
      {"entry longer than declared",
       {{"long", "0123456789"}, teach},
       [](std::string b) {
         // The uncompressed size of the first entry, in its local and its central header.
         b[22] = 5;
         b[b.find("PK\x01\x02") + 24] = 5;
         return b;
       },
       "unpacking the update: "},
      {"staged file over a folder", {teach, {"b.txt", "new b"}, {"aaa.txt", "added"}, {"data", "a file now"}}, nullptr,
       "replacing the program files: "},
      {"folder over a staged file", {teach, {"keep.txt/inner", "i"}}, nullptr, "replacing the program files: "},
  };
  for (const auto& c : cases) {
    programFolder f;
    spit(f.P / "b.txt", "old b");
    // Stored entries: the spoilers find their bytes, and 100,000 entries build fast.
    installPackage pkg = f.zip(c.entries, c.spoil != nullptr || c.entries.size() > 1000);
    if (c.spoil != nullptr) pkg = f.package("update.zip", c.spoil(slurp(pkg.path)));
    const files before = f.installed();
    auto st = detail::portableInstallAt(pkg, f.P, f.record);
    ASSERT_FALSE(st) << c.what;
    EXPECT_TRUE(st.error().Message().starts_with(c.prefix)) << c.what << ": " << st.error().Message();
    EXPECT_EQ(f.installed(), before) << c.what;
    EXPECT_TRUE(f.started.empty()) << c.what;
    // Nothing but the package and the staging folder in updates.
    for (const auto& e : fs::directory_iterator(f.P / "updates")) {
      EXPECT_TRUE(e.path() == pkg.path || e.path() == f.staged()) << c.what << ": " << e.path();
    }
  }
}

TEST(UpdateInstall, RetryStartsFromAnEmptyStagingFolder) {
  programFolder f;
  auto st = detail::portableInstallAt(f.zip({{"junk.txt", "j"}, {"../x", "x"}}), f.P, f.record);
  ASSERT_FALSE(st);
  EXPECT_EQ(tree(f.staged()), (files{{"junk.txt", "j"}}));
  st = detail::portableInstallAt(f.zip({{"other.txt", "o"}}), f.P, f.record);
  ASSERT_FALSE(st);
  EXPECT_EQ(tree(f.staged()), (files{{"other.txt", "o"}}));
}

// The rename hook fails from the chosen call on; the calls that put files back succeed.
std::atomic<int> renames{0};
int failFrom = 0;
int failingRename(const char* from, const char* to) {
  if (++renames == failFrom) {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}

TEST(UpdateInstall, SwapFailingHalfwayPutsEveryFileBack) {
  common::TempDir tmp;
  const fs::path P = tmp.path() / "P", S = tmp.path() / "S";
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%d/f%04d", i % 10, i);
    spit(P / name, "old " + std::to_string(i));
    spit(S / name, "new " + std::to_string(i));
  }
  spit(S / "added/sub/n.txt", "n");
  const files before = tree(P);
  renames = 0;
  failFrom = 500;
  auto st = detail::swapInto(S, P, &failingRename);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().starts_with("rename ")) << st.error().Message();
  EXPECT_EQ(tree(P), before);  // also: no backup left, no folder added
}

}  // namespace
}  // namespace quev::app
