// The live link as the application holds it.
#pragma once

#include <string>
#include <string_view>

namespace quev::app {

inline constexpr std::string_view kStudioHello = "quev-camera-studio 1";
inline constexpr std::string_view kTeachHello = "quev-teach 1";

// The studio listens on addr, every other profile dials it; the server and the client come
// with the link itself, until then the record only says which end it plays.
struct liveLink {
  std::string addr;
  bool listening = false;  // studio: the server end
  std::string listenErr;   // studio: why listening failed
  bool dialing = false;    // teach: the client end
  std::string hello;       // the identifier sent to the peer
};

}  // namespace quev::app
