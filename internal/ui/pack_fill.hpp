// The packers' inner loops: the plain definition, and blocked forms with cached or streaming
// stores that give the same bytes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quev::ui::detail {

// Pixels per block: a fixed trip count lets the compiler vectorise even under its cheapest
// cost model (-O2), and 1 KiB of output stays in L1.
inline constexpr int64_t kFillBlock = 256;

// Writes px(i) as pixel i for i in [start, end). Everything the loop reads is local, so the
// stores cannot be taken to change it. This is the definition.
template <class F>
void FillPlain(uint8_t* __restrict dst, int64_t start, int64_t end, F px) {
  for (int64_t i = start; i < end; ++i) {
    const uint32_t v = px(i);
    std::memcpy(dst + i * 4, &v, 4);
  }
}

// The same bytes, in whole blocks written straight to the output.
template <class F>
void FillCached(uint8_t* __restrict dst, int64_t start, int64_t end, F px) {
  int64_t i = start;
  for (; i + kFillBlock <= end; i += kFillBlock)
    for (int64_t k = 0; k < kFillBlock; ++k) {
      const uint32_t v = px(i + k);
      std::memcpy(dst + (i + k) * 4, &v, 4);
    }
  FillPlain(dst, i, end, px);
}

// The same bytes. An output larger than the caches is computed in blocks that stay in L1 and
// streamed out, which saves reading each output line before writing it.
template <class F>
void FillStream(uint8_t* __restrict dst, int64_t start, int64_t end, F px) {
#if defined(__SSE2__)
  int64_t i = start;
  while (i < end && (reinterpret_cast<uintptr_t>(dst + i * 4) & 15) != 0) ++i;
  FillPlain(dst, start, i, px);
  alignas(16) uint32_t tmp[kFillBlock];
  for (; i + kFillBlock <= end; i += kFillBlock) {
    for (int64_t k = 0; k < kFillBlock; ++k) tmp[k] = px(i + k);
    for (int64_t k = 0; k < kFillBlock; k += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + (i + k) * 4),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(tmp + k)));
  }
  FillPlain(dst, i, end, px);
  _mm_sfence();  // streamed lines are visible before the range reports done
#else
  FillCached(dst, start, end, px);
#endif
}

}  // namespace quev::ui::detail
