// Role names.
#include "access/role.hpp"

namespace quev::access {

std::string_view String(Role r) {
  switch (r) {
    case Role::Operator: return "operator";
    case Role::Admin: return "admin";
    default: return "none";
  }
}

}  // namespace quev::access
