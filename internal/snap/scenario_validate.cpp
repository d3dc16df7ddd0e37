// The checks a scenario passes before it is written or after it is read.
#include "common/format.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::snap {

using common::Errorf;
using common::Fail;
using common::Quote;
using common::Status;

Status ValidateScenario(const Scenario* s) {
  if (s == nullptr) return Fail(common::Error("snap: nil scenario"));
  if (auto st = s->Meta().Validate(); !st) return st;
  for (size_t i = 0; i < s->Strokes.size(); ++i) {
    const StrokeEntry& e = s->Strokes[i];
    if (e.GV.has_value() == e.Scene.has_value()) {
      return Fail(Errorf("snap: stroke {}: exactly one of GV/Scene must be set", i));
    }
    if (e.GV) {
      if (auto st = detail::ValidateDefect(*e.GV); !st) {
        return Fail(common::Wrapf(st.error(), "snap: stroke {}: {}", i, st.error()));
      }
    } else {
      const SceneStroke& sc = *e.Scene;
      if (sc.Mode < 0 || sc.Mode > 1) return Fail(Errorf("snap: stroke {}: bad mode {}", i, sc.Mode));
      if (sc.Shape < 0 || sc.Shape > 4) return Fail(Errorf("snap: stroke {}: bad shape {}", i, sc.Shape));
      if (sc.Material < 0 || sc.Material > 3) return Fail(Errorf("snap: stroke {}: bad material {}", i, sc.Material));
    }
  }
  if (const auto& st = s->Studio) {
    if (!st->Channel.empty() && st->Channel != "red" && st->Channel != "green" && st->Channel != "blue") {
      return Fail(Errorf("snap: studio: bad channel {}", Quote(st->Channel)));
    }
    if (!st->View.empty() && st->View != "diff" && st->View != "test" && st->View != "golden") {
      return Fail(Errorf("snap: studio: bad view {}", Quote(st->View)));
    }
  }
  return {};
}

}  // namespace quev::snap
