// The live link's address from the -link option or QUEV_LINK.
#pragma once

#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::app {

inline constexpr std::string_view kDefaultLinkAddr = "127.0.0.1:47631";
inline constexpr std::string_view kLinkEnv = "QUEV_LINK";

struct LinkAddr {
  std::string addr;  // host:port, an IPv6 host in brackets; empty when off
  bool on = false;
};

// Host and port at the last colon, an IPv6 host in square brackets; the error says why the
// text is no host:port.
common::Result<std::pair<std::string, std::string>> splitHostPort(std::string_view hostport);

// The option value (trimmed; when empty, QUEV_LINK trimmed) as a link address for the profile
// the program was built for: the teach program cannot dial the wildcard hosts.
common::Result<LinkAddr> resolveLinkAddr(std::string_view value, std::string_view profile);

}  // namespace quev::app
