// The packers' inner loops: a plain one, and one with streaming stores for large pictures.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quev::ui::detail {

// Writes px(i) as pixel i for i in [start, end). Everything the loop reads is local, so the
// stores cannot be taken to change it and the loop vectorises. This is the definition.
template <class F>
void FillPlain(uint8_t* __restrict dst, int64_t start, int64_t end, F px) {
  for (int64_t i = start; i < end; ++i) {
    const uint32_t v = px(i);
    std::memcpy(dst + i * 4, &v, 4);
  }
}

// The same result. A large output does not fit any cache, so it is computed in small blocks
// that stay in L1 and streamed out, which saves reading each output line before writing it.
template <class F>
void FillStream(uint8_t* __restrict dst, int64_t start, int64_t end, F px) {
#if defined(__SSE2__)
  constexpr int64_t kBlock = 256;
  int64_t i = start;
  while (i < end && (reinterpret_cast<uintptr_t>(dst + i * 4) & 15) != 0) ++i;
  FillPlain(dst, start, i, px);
  alignas(16) uint32_t tmp[kBlock];
  for (; i + kBlock <= end; i += kBlock) {
    for (int64_t k = 0; k < kBlock; ++k) tmp[k] = px(i + k);
    for (int64_t k = 0; k < kBlock; k += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + (i + k) * 4),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(tmp + k)));
  }
  FillPlain(dst, i, end, px);
  _mm_sfence();  // streamed lines are visible before the range reports done
#else
  FillPlain(dst, start, end, px);
#endif
}

}  // namespace quev::ui::detail
