// Rows handed out in small batches to the workers, so a worker that is held up does not hold up the rest.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "common/parallel.hpp"

namespace quev::core::detail {

// Runs fn(begin, end) over consecutive batches of `batch` rows covering 0..rows-1, each batch
// on exactly one worker. Workers write disjoint rows, so the result does not depend on which
// worker takes which batch.
template <class F>
void RowBatches(int64_t rows, int64_t batch, const F& fn) {
  if (rows <= 0) return;
  batch = std::max<int64_t>(1, batch);
  const int64_t batches = (rows + batch - 1) / batch;
  const int64_t workers = std::clamp<int64_t>(common::Workers(), 1, batches);
  if (workers == 1) {
    fn(0, rows);
    return;
  }
  std::atomic<int64_t> next{0};
  common::ParallelRows(workers, [&](int64_t, int64_t) {
    for (int64_t b = next.fetch_add(1); b < batches; b = next.fetch_add(1)) fn(b * batch, std::min(rows, (b + 1) * batch));
  });
}

}  // namespace quev::core::detail
