// User roles of the window programs.
#pragma once

#include <string_view>

namespace quev::access {

enum class Role : int { None = 0, Operator = 1, Admin = 2 };

// "operator", "admin", and "none" for every other value.
std::string_view String(Role r);

}  // namespace quev::access
