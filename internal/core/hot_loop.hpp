// Row loops written once and compiled twice: for the baseline and for AVX2.
#pragma once

#include "common/cpu.hpp"

// The body of such a loop: inlined into each of its two compilations. (The package builds
// without trapping maths, so conditional selects can become vector blends; no IEEE result
// changes, and neither compilation may fuse a multiply with an add.)
#define QUEV_HOT_BODY __attribute__((always_inline)) inline

// The AVX2 compilation of a hot body; callers pick it when common::UseAvx2() holds, so a test
// that caps the level runs the baseline one.
#define QUEV_HOT_AVX2 __attribute__((target("avx2")))
