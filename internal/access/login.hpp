// The two known users, their password digests and the login check.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "access/role.hpp"
#include "common/error.hpp"
#include "common/sha256.hpp"

namespace quev::access {

using Digest = common::Sha256Digest;

// Only digests are kept. An unset administrator digest matches no password at all, so an
// installation without one has no administrator login.
struct Credentials {
  std::optional<Digest> Admin;
  std::optional<Digest> Operator;
};

// The installation default: no administrator, the operator with an empty password.
Credentials DefaultCredentials();

struct Login {
  Role role = Role::None;
  bool ok = false;
};

// The user name is trimmed and case-folded, the password taken exactly as typed; digests are
// compared over all 32 bytes whatever they hold.
Login Authenticate(const Credentials& creds, std::string_view user, std::string_view password);

// The process-wide credentials: installed once at start-up, before any login is checked.
void InstallCredentials(const Credentials& creds);
Login Authenticate(std::string_view user, std::string_view password);

// The password file lives beside the program and must be readable by its owner only.
inline constexpr std::string_view kPasswordFileName = "quev-passwords";
inline constexpr uint64_t kMaxPasswordFileBytes = 4096;

// Path of the password file beside the running program (empty when the program's path is unknown).
std::string PasswordFilePath();

// Reads "admin = <64 hex digits>" and "operator = <64 hex digits>" lines (SHA-256 of the
// password; '#' starts a comment). A missing file gives the defaults; a file that other users
// may read or write is refused.
common::Result<Credentials> ReadPasswordFile(const std::string& path);

// Start-up: reads the file beside the program and installs its digests. On an error the
// defaults are installed (no administrator login) and the error is returned for a warning.
common::Status InstallPasswordFile();

}  // namespace quev::access
