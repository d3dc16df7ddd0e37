// Finding the application's board and the inspection regions it gives a model.
#include "app/golden/golden_queries.hpp"

#include "app/app.hpp"

namespace quev::app::golden {

const goldenQueries* boardOf(const App* app) {
  if (!app || !app->golden) return nullptr;
  return dynamic_cast<const goldenQueries*>(app->golden.get());
}

sharedRegions inspectRegionsFor(const App* app, const std::shared_ptr<const model::Scene>& scene) {
  if (!scene) return {};
  // Aliasing pointers: the map stays alive with its owner, and nothing is copied.
  sharedRegions r{scene->W, scene->H, {scene, &scene->Material}, {}};
  const goldenQueries* board = boardOf(app);
  if (!board || board->BoardScene() != scene || !board->Ready()) return r;
  if (auto d = board->Derived(); d && !d->material.empty()) r.Material = {d, &d->material};
  return r;
}

}  // namespace quev::app::golden
