// Password digests, the login check and the password file.
#include "access/login.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/utf8.hpp"

namespace quev::access {
namespace {

Credentials& Installed() {
  static Credentials creds = DefaultCredentials();
  return creds;
}

// Every byte is examined; the differences are combined and tested once.
bool SameDigest(const Digest& a, const Digest& b) {
  volatile uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
  return diff == 0;
}

bool Matches(const std::optional<Digest>& stored, const Digest& typed) {
  Digest none{};
  bool same = SameDigest(stored ? *stored : none, typed);
  return stored.has_value() && same;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Digest> ParseDigest(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Digest d{};
  for (size_t i = 0; i < d.size(); ++i) {
    int hi = Hex(hex[2 * i]), lo = Hex(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    d[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return d;
}

}  // namespace

Credentials DefaultCredentials() { return Credentials{std::nullopt, common::Sha256("")}; }

Login Authenticate(const Credentials& creds, std::string_view user, std::string_view password) {
  std::string name = common::ToLower(common::Trim(user));
  Digest typed = common::Sha256(password);
  if (name == "admin" && Matches(creds.Admin, typed)) return {Role::Admin, true};
  if (name == "operator" && Matches(creds.Operator, typed)) return {Role::Operator, true};
  return {};
}

void InstallCredentials(const Credentials& creds) { Installed() = creds; }

Login Authenticate(std::string_view user, std::string_view password) {
  return Authenticate(Installed(), user, password);
}

std::string PasswordFilePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path() / kPasswordFileName).string();
}

common::Result<Credentials> ReadPasswordFile(const std::string& path) {
  // The descriptor that is checked is the one that is read, so the file cannot be swapped in
  // between. The checks' own messages name the file; other failures get the prefix.
  std::optional<common::Error> refused;
  auto refuse = [&](common::Error e) {
    refused = e;
    return common::Fail(std::move(e));
  };
  auto text = common::ReadFile(path, kMaxPasswordFileBytes, [&](const struct stat& st) -> common::Status {
    if (!S_ISREG(st.st_mode)) return refuse(common::Errorf("access: {} is not a regular file", path));
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
      return refuse(common::Errorf("access: {} is owned by user {}, not by the user running the program or root",
                                   path, st.st_uid));
    }
    if ((st.st_mode & 077) != 0) {
      return refuse(common::Errorf("access: {} is open to other users; allow its owner only (chmod 600)", path));
    }
    return {};
  });
  if (!text) {
    if (refused) return common::Fail(*refused);
    if (text.error().Is(common::ErrNotExist)) return DefaultCredentials();
    return common::Fail(common::Wrapf(text.error(), "access: {}", text.error()));
  }
  Credentials creds = DefaultCredentials();
  std::string_view rest = *text;
  for (int number = 1; !rest.empty(); ++number) {
    size_t nl = rest.find('\n');
    std::string_view line = common::Trim(rest.substr(0, nl));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      return common::Fail(common::Errorf("access: {}: line {}: expected user = digest", path, number));
    }
    std::string user = common::ToLower(common::Trim(line.substr(0, eq)));
    auto digest = ParseDigest(common::Trim(line.substr(eq + 1)));
    if (!digest) {
      return common::Fail(common::Errorf("access: {}: line {}: the digest must be 64 hexadecimal digits", path, number));
    }
    if (user == "admin") {
      // An empty administrator password would let anyone in.
      if (SameDigest(*digest, common::Sha256(""))) {
        return common::Fail(common::Errorf("access: {}: line {}: the administrator password must not be empty", path, number));
      }
      creds.Admin = digest;
    } else if (user == "operator") {
      creds.Operator = digest;
    } else {
      return common::Fail(common::Errorf("access: {}: line {}: unknown user {}", path, number, common::Quote(user)));
    }
  }
  return creds;
}

common::Status InstallPasswordFile() {
  std::string path = PasswordFilePath();
  auto creds = path.empty() ? common::Result<Credentials>(DefaultCredentials()) : ReadPasswordFile(path);
  InstallCredentials(creds ? *creds : DefaultCredentials());
  if (!creds) return common::Fail(creds.error());
  return {};
}

}  // namespace quev::access
