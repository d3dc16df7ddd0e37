// Error values and system errors.
#include "common/error.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace quev::common {

Error Error::Make(std::string message, const Sentinel* id, const Error* cause) {
  Error e(std::move(message));
  e.id_ = id;
  if (cause != nullptr) e.cause_ = std::make_shared<const Error>(*cause);
  return e;
}

bool Error::Is(const Sentinel& id) const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    if (e->id_ == &id) return true;
  }
  return false;
}

Error ErrnoError(int errnum) {
  std::string reason = std::strerror(errnum);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return Error::Make(std::move(reason), errnum == ENOENT ? &ErrNotExist : nullptr, nullptr);
}

Error SystemError(std::string_view op, std::string_view path, int errnum) {
  Error reason = ErrnoError(errnum);
  return Error::Make(fmt::format("{} {}: {}", op, path, reason.Message()), reason.Id(), nullptr);
}

}  // namespace quev::common
