// Turning the -link option into an address, or into the decision that the link is off.
#include "app/link_addr.hpp"

#include <cstdlib>

#include "app/profile.hpp"
#include "common/format.hpp"
#include "common/utf8.hpp"

namespace quev::app {
namespace {

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsInteger(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return IsDigits(s);
}

bool ValidPort(std::string_view p) {
  if (!IsDigits(p)) return false;
  while (p.size() > 1 && p[0] == '0') p.remove_prefix(1);
  if (p.size() > 5) return false;
  const int v = std::atoi(std::string(p).c_str());
  return v >= 1 && v <= 65535;
}

}  // namespace

common::Result<std::pair<std::string, std::string>> splitHostPort(std::string_view hp) {
  const size_t i = hp.rfind(':');
  if (i == std::string_view::npos) return common::Fail(common::Error("missing port in address"));
  std::string_view host;
  size_t j = 0, k = 0;  // no '[' before j and no ']' before k is allowed
  if (!hp.empty() && hp[0] == '[') {
    const size_t end = hp.find(']');
    if (end == std::string_view::npos) return common::Fail(common::Error("missing ']' in address"));
    if (end + 1 == hp.size()) return common::Fail(common::Error("missing port in address"));
    if (end + 1 != i) {
      if (hp[end + 1] == ':') return common::Fail(common::Error("too many colons in address"));
      return common::Fail(common::Error("missing port in address"));
    }
    host = hp.substr(1, end - 1);
    j = 1;
    k = end + 1;
  } else {
    host = hp.substr(0, i);
    if (host.find(':') != std::string_view::npos) return common::Fail(common::Error("too many colons in address"));
  }
  if (hp.find('[', j) != std::string_view::npos) return common::Fail(common::Error("unexpected '[' in address"));
  if (hp.find(']', k) != std::string_view::npos) return common::Fail(common::Error("unexpected ']' in address"));
  return std::pair{std::string(host), std::string(hp.substr(i + 1))};
}

common::Result<LinkAddr> resolveLinkAddr(std::string_view value, std::string_view profile) {
  std::string v(common::Trim(value));
  if (v.empty()) {
    const char* env = std::getenv(std::string(kLinkEnv).c_str());
    v = std::string(common::Trim(env ? env : ""));
  }
  const std::string lower = common::ToLower(v);
  if (lower.empty()) return LinkAddr{std::string(kDefaultLinkAddr), true};
  if (lower == "0" || lower == "no" || lower == "off" || lower == "none" || lower == "false") return LinkAddr{};
  if (IsInteger(v)) v = "127.0.0.1:" + v;
  auto split = splitHostPort(v);
  if (!split) return common::Fail(common::Wrapf(split.error(), "-link {}: {}", common::Quote(v), split.error()));
  auto [host, port] = std::move(*split);
  if (!ValidPort(port)) return common::Fail(common::Errorf("-link {}: bad port {}", common::Quote(v), common::Quote(port)));
  if (host.empty() || (profile == kTeach && (host == "0.0.0.0" || host == "::"))) host = "127.0.0.1";
  if (host.find(':') != std::string::npos) return LinkAddr{"[" + host + "]:" + port, true};
  return LinkAddr{host + ":" + port, true};
}

}  // namespace quev::app
