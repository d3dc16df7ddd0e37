// The attribute of row loops that get an AVX2 clone chosen at load time.
#pragma once

// Hot row loops get an AVX2 clone beside the baseline one. (The package builds without
// trapping maths, so conditional selects can become vector blends; no IEEE result changes.)
// The thread sanitizer's instrumented clone resolvers would run before its runtime starts.
#if defined(__SANITIZE_THREAD__)
#define QUEV_HOT_LOOP
#else
#define QUEV_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#endif
