// Drawing the defect page's message lines.
#include "app/defect/stroke_entry.hpp"
#include "app/text.hpp"
#include "ui/labels.hpp"

namespace quev::app::defect {

void statusMsg::draw() const {
  if (key.empty()) return;
  const std::string line = T(key, "msg", text);
  if (err)
    ui::Warn(line);
  else
    ui::Note(line);
}

}  // namespace quev::app::defect
