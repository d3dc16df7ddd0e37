// Registration of the golden page and of the application's golden board.
#include "app/golden/golden_panel.hpp"

#include "app/golden/golden_board.hpp"
#include "app/registry.hpp"

namespace quev::app::golden {

void RegisterGoldenPanel() {
  registerPanelFor(3, [](App& a) { return std::make_unique<GoldenPanel>(a); }, {Profile(kTeach)},
                   {access::Role::Operator, access::Role::Admin});
  setGoldenBoardMaker([](App& a) -> std::unique_ptr<GoldenBoard> { return newGoldenBoard(a); });
}

}  // namespace quev::app::golden
