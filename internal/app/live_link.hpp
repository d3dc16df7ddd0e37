// The live link as the application holds it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/live_client.hpp"
#include "link/server.hpp"

namespace quev::app {

inline constexpr std::string_view kStudioHello = "quev-camera-studio 1";
inline constexpr std::string_view kTeachHello = "quev-teach 1";

// The studio listens on addr, every other profile dials it.
struct liveLink {
  std::string addr;
  std::unique_ptr<link::Server> srv;  // studio; none when listening failed
  std::string listenErr;              // studio: why listening failed
  std::unique_ptr<liveClient> cli;    // every other profile
};

}  // namespace quev::app
