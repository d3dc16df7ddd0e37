// The shell's view of the golden board engine, which the golden pages' start-up provides.
#pragma once

#include <functional>
#include <memory>

#include "model/info.hpp"

namespace quev::app {

class App;

class GoldenBoard {
 public:
  virtual ~GoldenBoard() = default;
  // A new scene (or none): the board starts over and queues its first build when there is one.
  // Failures reach the golden page, not the caller.
  virtual void modelLoaded(std::shared_ptr<const model::Scene> scene) = 0;
};

using GoldenBoardMaker = std::function<std::unique_ptr<GoldenBoard>(App&)>;

// Start-up: how the first teach page set makes the application's board. Without one the
// application never has a board.
void setGoldenBoardMaker(GoldenBoardMaker make);
const GoldenBoardMaker& goldenBoardMaker();

}  // namespace quev::app
