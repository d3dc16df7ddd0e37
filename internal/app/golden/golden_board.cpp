// The golden board as the shell drives it: defaults, a new scene and its first build.
#include "app/golden/golden_board.hpp"

#include "app/app.hpp"

namespace quev::app::golden {

goldenView defaultGoldenView() { return goldenView{}; }

std::unique_ptr<goldenBoard> newGoldenBoard(App& app) { return std::make_unique<goldenBoard>(app); }

void goldenBoard::modelLoaded(std::shared_ptr<const model::Scene> s) {
  ++generation;
  ++rev;
  ++learnRev;
  ++alignRev;
  scene = std::move(s);
  mask.clear();
  derived.reset();
  queue.clear();
  running = false;
  message.clear();
  if (!scene) return;
  queue.push_back("first-build");
  runNext();
}

bool goldenBoard::Ready() const {
  return !mask.empty() && derived && derived->rev == rev && !derived->material.empty();
}

bool goldenBoard::Empty() const { return derived && derived->metalPx + derived->srPx == 0; }

void goldenBoard::runNext() {
  if (running || queue.empty()) return;
  running = true;
  // The build itself comes with the board's engine; its apply step only closes the operation,
  // and a build of an earlier scene closes nothing.
  app->Jobs.Run(kGoldenJob, [this, gen = generation]() -> ApplyStep {
    return [this, gen] {
      if (gen != generation) return;
      if (!queue.empty()) queue.erase(queue.begin());
      running = false;
      runNext();
    };
  });
}

}  // namespace quev::app::golden
