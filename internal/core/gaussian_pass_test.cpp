#include "core/gaussian_pass.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "common/parallel.hpp"

namespace quev::core {
namespace {

// A step that fails part way (as an allocation would) ends the pass with that failure; before,
// the drawing thread waited for the failed slice forever.
TEST(GaussianPass, FailingStepEndsThePassAndComesBack) {
  struct Case { size_t n, block, failAt; } cases[] = {
      {200000, 8192, 0},       // the first slice
      {200000, 8192, 40960},   // after the ring of buffers came round
      {200000, 0, 196608},     // the last slice of one big block
  };
  for (const auto& c : cases) {
    for (int workers : {1, 2, 8}) {
      common::ScopedWorkers sw(workers);
      std::atomic<size_t> applied{0};
      EXPECT_THROW(detail::GaussianPass(7, c.n, [&](size_t b, size_t e, const double*) {
        if (b == c.failAt) throw std::bad_alloc();
        applied += e - b;
      }, c.block), std::bad_alloc) << c.failAt << "/" << workers;
      EXPECT_LT(applied.load(), c.n);
    }
  }
}

}  // namespace
}  // namespace quev::core
