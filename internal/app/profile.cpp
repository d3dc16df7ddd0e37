// Window titles of the profiles.
#include "app/profile.hpp"

namespace quev::app {

std::string WindowTitle(std::string_view profile) {
  return profile == kStudio ? "Color QUEV Camera Studio" : "Color QUEV Master Teach";
}

}  // namespace quev::app
