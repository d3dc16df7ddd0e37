// An environment variable set or unset for a scope and put back as it was at its end (for tests).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace quev::common {

class ScopedEnv {
 public:
  // value none: the variable is unset for the scope.
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* v = ::getenv(name_.c_str())) old_ = v;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // A new value within the same scope; the end of the scope still puts back the first one.
  void Set(const std::optional<std::string>& value) {
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace quev::common
