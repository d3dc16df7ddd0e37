// One text in the three languages under its key: the row shape of every text table.
#pragma once

#include <string_view>

namespace quev::ui {

// Chinese, English and Korean side by side, so no language can lack a key another has.
struct TextRow {
  std::string_view Key, Zh, En, Ko;
};

}  // namespace quev::ui
