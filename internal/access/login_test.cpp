// Logging in as one of the two users, and the password file that holds their digests.
#include "access/login.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quev::access {
namespace {
namespace fs = std::filesystem;
using common::Sha256;

constexpr std::string_view kAdminPass = "s3cret pass";

std::string Hex(const Digest& d) { return common::HexLower(d); }

TEST(Login, Users) {
  Credentials creds = DefaultCredentials();
  creds.Admin = Sha256(kAdminPass);
  struct Case {
    std::string_view user, password;
    Role role;
  } cases[] = {
      {" Admin ", kAdminPass, Role::Admin},
      {"admin", "s3cret pass ", Role::None},
      {"admin", "S3cret pass", Role::None},
      {"admin", "", Role::None},
      {"Operator", "", Role::Operator},
      {"\toperator\n", "", Role::Operator},
      {"operator", " ", Role::None},
      {"operator", kAdminPass, Role::None},
      {"", "", Role::None},
      {"root", kAdminPass, Role::None},
      {"admin2", kAdminPass, Role::None},
  };
  for (const auto& c : cases) {
    Login l = Authenticate(creds, c.user, c.password);
    EXPECT_EQ(l.role, c.role) << "[" << c.user << "] [" << c.password << "]";
    EXPECT_EQ(l.ok, c.role != Role::None);
  }
}

TEST(Login, NoAdministratorWithoutAConfiguredPassword) {
  Credentials creds = DefaultCredentials();
  for (std::string_view pass : {std::string_view(""), std::string_view(" "), kAdminPass,
                                std::string_view("\0", 1)}) {
    EXPECT_FALSE(Authenticate(creds, "admin", pass).ok);
  }
  creds.Operator.reset();
  EXPECT_FALSE(Authenticate(creds, "operator", "").ok);
}

TEST(Login, InstalledCredentialsAreUsed) {
  EXPECT_TRUE(Authenticate("operator", "").ok);
  EXPECT_FALSE(Authenticate("admin", "").ok);
  Credentials creds = DefaultCredentials();
  creds.Admin = Sha256(kAdminPass);
  InstallCredentials(creds);
  EXPECT_EQ(Authenticate("ADMIN", kAdminPass).role, Role::Admin);
  InstallCredentials(DefaultCredentials());
}

TEST(Login, RoleNames) {
  EXPECT_EQ(String(Role::None), "none");
  EXPECT_EQ(String(Role::Operator), "operator");
  EXPECT_EQ(String(Role::Admin), "admin");
  EXPECT_EQ(String(static_cast<Role>(3)), "none");
  EXPECT_EQ(String(static_cast<Role>(-1)), "none");
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class PasswordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quev-access-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    path_ = (dir_ / "quev-passwords").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& text, mode_t mode = 0600) {
    std::ofstream(path_, std::ios::binary) << text;
    ::chmod(path_.c_str(), mode);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(PasswordFile, SetsTheDigests) {
  Write("# set with sha256sum\n\nadmin = " + Hex(Sha256(kAdminPass)) + "\r\n Operator=" +
        Hex(Sha256("op")).substr(0, 10) + "ABCDEF" + Hex(Sha256("op")).substr(16) + "\n");
  auto creds = ReadPasswordFile(path_);
  ASSERT_TRUE(creds) << creds.error().Message();
  EXPECT_EQ(Authenticate(*creds, "admin", kAdminPass).role, Role::Admin);
  EXPECT_FALSE(Authenticate(*creds, "operator", "").ok);
  // Upper-case hex digits read alike; this digest differs from "op" in bytes 5..7 only.
  EXPECT_FALSE(Authenticate(*creds, "operator", "op").ok);
}

TEST_F(PasswordFile, MissingFileGivesTheDefaults) {
  auto creds = ReadPasswordFile(path_);
  ASSERT_TRUE(creds);
  EXPECT_FALSE(creds->Admin.has_value());
  EXPECT_TRUE(Authenticate(*creds, "operator", "").ok);
}

TEST_F(PasswordFile, Refusals) {
  const std::string good = "admin = " + Hex(Sha256(kAdminPass)) + "\n";
  struct Case {
    std::string text;
    mode_t mode;
    std::string want;  // message after "access: <path>"
  } cases[] = {
      {good, 0644, " is open to other users; allow its owner only (chmod 600)"},
      {good, 0620, " is open to other users; allow its owner only (chmod 600)"},
      {"admin " + Hex(Sha256(kAdminPass)) + "\n", 0600, ": line 1: expected user = digest"},
      {"\nadmin = " + Hex(Sha256(kAdminPass)).substr(1) + "\n", 0600, ": line 2: the digest must be 64 hexadecimal digits"},
      {"admin = " + Hex(Sha256("")) + "\n", 0600, ": line 1: the administrator password must not be empty"},
      {"root = " + Hex(Sha256("x")) + "\n", 0600, R"(: line 1: unknown user "root")"},
  };
  for (const auto& c : cases) {
    Write(c.text, c.mode);
    auto creds = ReadPasswordFile(path_);
    ASSERT_FALSE(creds) << c.text;
    EXPECT_EQ(creds.error().Message(), "access: " + path_ + c.want);
  }
  Write(std::string(kMaxPasswordFileBytes + 1, '#'));
  EXPECT_FALSE(ReadPasswordFile(path_));
}

// Only a regular file is read; a pipe under the name is refused without waiting for a writer,
// and a folder or a link to one is refused too.
TEST_F(PasswordFile, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  auto fifo = ReadPasswordFile(path_);
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().Message(), "access: " + path_ + " is not a regular file");
  fs::remove(path_);
  fs::create_directory(path_);
  ::chmod(path_.c_str(), 0700);
  auto dir = ReadPasswordFile(path_);
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().Message(), "access: " + path_ + " is not a regular file");
  // A link to a good file reads as that file, checked on the file itself.
  fs::remove(path_);
  const std::string target = (dir_ / "real").string();
  std::ofstream(target) << "admin = " + Hex(Sha256(kAdminPass)) + "\n";
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(target, path_);
  EXPECT_TRUE(ReadPasswordFile(path_));
  ::chmod(target.c_str(), 0640);
  auto open = ReadPasswordFile(path_);
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().Message(), "access: " + path_ + " is open to other users; allow its owner only (chmod 600)");
}

// A file owned by another user (not root) is refused; it needs root to set up, so the test
// runs only where it can change a file's owner.
TEST_F(PasswordFile, RefusesAnotherUsersFile) {
  Write("admin = " + Hex(Sha256(kAdminPass)) + "\n");
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  ASSERT_EQ(::chown(path_.c_str(), 4321, 4321), 0);
  auto other = ReadPasswordFile(path_);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().Message(),
            "access: " + path_ + " is owned by user 4321, not by the user running the program or root");
  ASSERT_EQ(::chown(path_.c_str(), 0, 0), 0);
  EXPECT_TRUE(ReadPasswordFile(path_));
}

}  // namespace
}  // namespace quev::access

namespace quev::access {
namespace {

TEST(PasswordFileBesideTheProgram, RefusedFileLeavesNoAdministrator) {
  const std::string path = PasswordFilePath();
  ASSERT_FALSE(path.empty());
  ASSERT_FALSE(std::filesystem::exists(path)) << "a password file lies beside the test program";
  EXPECT_TRUE(InstallPasswordFile());
  EXPECT_TRUE(Authenticate("operator", "").ok);
  {
    std::ofstream(path) << "admin = " << std::string(64, 'a') << "\n";
  }
  ::chmod(path.c_str(), 0644);
  auto st = InstallPasswordFile();
  std::filesystem::remove(path);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().find("open to other users") != std::string::npos);
  EXPECT_TRUE(Authenticate("operator", "").ok);
  EXPECT_FALSE(Authenticate("admin", "").ok);
}

}  // namespace
}  // namespace quev::access
