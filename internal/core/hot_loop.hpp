// The attribute of row loops that get an AVX2 clone chosen at load time.
#pragma once

// Hot row loops get an AVX2 clone beside the baseline one. (The package builds without
// trapping maths, so conditional selects can become vector blends; no IEEE result changes.)
#define QUEV_HOT_LOOP __attribute__((target_clones("avx2", "default")))
