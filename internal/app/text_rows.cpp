// Merging row-wise text tables.
#include "app/text_rows.hpp"

#include "app/text.hpp"

namespace quev::app {

void MergeRows(std::span<const ui::TextRow> rows) {
  TextTable zh, en, ko;
  for (const auto& r : rows) {
    zh.emplace_back(r.Key, r.Zh);
    en.emplace_back(r.Key, r.En);
    ko.emplace_back(r.Key, r.Ko);
  }
  Messages(zh, en, ko);
}

}  // namespace quev::app
