// Registration of the lighting page.
#include "app/light/light_panel.hpp"

#include "app/registry.hpp"

namespace quev::app::light {

void RegisterLightPanel() {
  registerPanel(0, [](App& a) { return std::make_unique<LightPanel>(a); }, {Profile(kStudio)});
}

}  // namespace quev::app::light
