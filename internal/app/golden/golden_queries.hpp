// What the pages ask of the golden board: readiness, revisions, its derived data and the
// inspection regions of a model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/buffer.hpp"
#include "golden/mask.hpp"
#include "golden/user_mask.hpp"
#include "model/info.hpp"

namespace quev::app {
class App;
}

namespace quev::app::golden {

using quev::golden::MaskPtr;

// One derived set of the board; never changed once the board took it over. Its masks and
// class map are shared with later sets that only re-apply the exclusion regions.
struct goldenDerived {
  uint64_t rev = 0;  // the board's rev it was taken over under
  MaskPtr metalInspect;
  MaskPtr sr;
  std::vector<uint8_t> material;  // 3 metal, 1 sr, 0 base; one byte per pixel
  std::shared_ptr<const std::vector<uint8_t>> classes;  // classes of the painted alignment template
  int64_t metalPx = 0;
  int64_t bandPx = 0;
  int64_t srPx = 0;
  MaskPtr metalPadded;
  MaskPtr srAuto;
  int64_t userMetalPx = 0;
  int64_t userSRPx = 0;
};

class goldenQueries {
 public:
  virtual ~goldenQueries() = default;
  // The model the board belongs to, or none.
  virtual std::shared_ptr<const model::Scene> BoardScene() const = 0;
  // A Metal mask, and a derived set of the current revision holding a material map.
  virtual bool Ready() const = 0;
  // Asked of a ready board: no Metal and no SR pixel to inspect.
  virtual bool Empty() const = 0;
  virtual uint64_t Rev() const = 0;
  virtual uint64_t LearnRev() const = 0;
  virtual uint64_t AlignRev() const = 0;
  virtual std::shared_ptr<const goldenDerived> Derived() const = 0;
  // The board in use is the one last saved or loaded.
  virtual bool Confirmed() const = 0;
};

// The application's board as the pages query it; none without an application or a board.
const goldenQueries* boardOf(const App* app);

// Inspection regions that share their maps with the model, the board and the alignment
// outcome they come from, so that a page can hand them to a job without copying a map.
struct sharedRegions {
  int64_t Width = 0;
  int64_t Height = 0;
  std::shared_ptr<const std::vector<uint8_t>> Material;
  std::shared_ptr<const common::Bytes> Skip;  // none: every pixel is inspected
};

// The model's size and, when the board belongs to that very model and is ready, the board's
// material map; otherwise the model's own map. No skip mask; nothing for no model.
sharedRegions inspectRegionsFor(const App* app, const std::shared_ptr<const model::Scene>& scene);

}  // namespace quev::app::golden
