// The capture description of the page's current scene.
#include <chrono>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "common/timefmt.hpp"
#include "model/ref.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {

snap::Meta DefectPanel::snapMeta() const {
  snap::Meta m;
  m.Format = std::string(snap::kFormat);
  m.Version = 1;
  m.Producer = "quev-teach";
  m.Created = common::FormatRfc3339Local(std::chrono::system_clock::now());
  if (!a.Scene) return m;
  m.Model = model::Ref(a.Scene->Info);
  m.Width = a.Scene->W;
  m.Height = a.Scene->H;
  m.Recipe = snap::NewRecipe(a.Scene->Product, a.Light.Clone(), noise, gvStrokes(), sceneStrokes()).WithWarp(warp);
  return m;
}

}  // namespace quev::app::defect
