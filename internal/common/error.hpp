// Error values: a message, an optional cause and an optional identity for sentinel errors.
#pragma once

#include <expected>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace quev::common {

// A sentinel names an error that callers test for by identity, not by text.
struct Sentinel {
  std::string_view text;
};

class Error {
 public:
  Error() = default;
  explicit Error(std::string message) : message_(std::move(message)) {}
  Error(const Sentinel& id) : message_(id.text), id_(&id) {}  // NOLINT: a sentinel is an error

  // An error with its own message and identity, wrapping a cause.
  static Error Make(std::string message, const Sentinel* id, const Error* cause);

  const std::string& Message() const { return message_; }
  const Error* Cause() const { return cause_.get(); }
  const Sentinel* Id() const { return id_; }

  // True when this error or any error in its cause chain is the sentinel.
  bool Is(const Sentinel& id) const;

 private:
  std::string message_;
  const Sentinel* id_ = nullptr;
  std::shared_ptr<const Error> cause_;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

// The first failure among statuses already computed (all of them run first), else success.
inline Status First(std::initializer_list<Status> steps) {
  for (const auto& st : steps) {
    if (!st) return st;
  }
  return {};
}

inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

template <class... A>
Error Errorf(fmt::format_string<A...> f, A&&... args) {
  return Error(fmt::format(f, std::forward<A>(args)...));
}

// The message is formatted in full (the caller places the cause where %w stands); the cause
// stays reachable through Cause() and Is().
template <class... A>
Error Wrapf(const Error& cause, fmt::format_string<A...> f, A&&... args) {
  return Error::Make(fmt::format(f, std::forward<A>(args)...), nullptr, &cause);
}

// An error from a system call: "op path: reason", lower-case as the system's messages are.
// ENOENT carries the ErrNotExist identity.
Error SystemError(std::string_view op, std::string_view path, int errnum);

// The reason alone ("no such file or directory"), for callers that name the operation themselves.
Error ErrnoError(int errnum);

inline constexpr Sentinel ErrNotExist{"file does not exist"};

}  // namespace quev::common

template <>
struct fmt::formatter<quev::common::Error> : fmt::formatter<std::string_view> {
  auto format(const quev::common::Error& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.Message(), ctx);
  }
};
