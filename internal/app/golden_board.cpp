// The maker of the application's golden board.
#include "app/golden_board.hpp"

namespace quev::app {
namespace {

GoldenBoardMaker& Maker() {
  static GoldenBoardMaker maker;
  return maker;
}

}  // namespace

void setGoldenBoardMaker(GoldenBoardMaker make) { Maker() = std::move(make); }
const GoldenBoardMaker& goldenBoardMaker() { return Maker(); }

}  // namespace quev::app
