// Profiles: the two faces of the program.
#pragma once

#include <string>
#include <string_view>

namespace quev::app {

// "teach" or "studio"; "ask" occurs only as an option or configuration value.
using Profile = std::string;

inline constexpr std::string_view kTeach = "teach";
inline constexpr std::string_view kStudio = "studio";

// "Color QUEV Camera Studio" for studio, "Color QUEV Master Teach" for anything else.
std::string WindowTitle(std::string_view profile);

}  // namespace quev::app
