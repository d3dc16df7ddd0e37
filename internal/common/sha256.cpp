// SHA-256 digests: the processor's SHA instructions where it has them, else libsodium.
#include "common/sha256.hpp"

#include <immintrin.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace quev::common {
namespace {

alignas(16) constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Compresses whole 64-byte blocks into the state (words a..h).
__attribute__((target("sha,sse4.1"))) void BlocksNi(uint32_t state[8], const uint8_t* data, size_t blocks) {
  const __m128i kSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);  // ABEF
  s1 = _mm_blend_epi16(s1, tmp, 0xF0);       // CDGH
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i save0 = s0, save1 = s1;
    __m128i msg[4];
    for (int i = 0; i < 16; ++i) {
      __m128i& w = msg[i & 3];
      if (i < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), kSwap);
      } else {
        // W[t..t+3] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16]
        __m128i x = _mm_sha256msg1_epu32(w, msg[(i + 1) & 3]);
        x = _mm_add_epi32(x, _mm_alignr_epi8(msg[(i + 3) & 3], msg[(i + 2) & 3], 4));
        w = _mm_sha256msg2_epu32(x, msg[(i + 3) & 3]);
      }
      __m128i k = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(kK + 4 * i)));
      s1 = _mm_sha256rnds2_epu32(s1, s0, k);
      s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(k, 0x0E));
    }
    s0 = _mm_add_epi32(s0, save0);
    s1 = _mm_add_epi32(s1, save1);
  }
  tmp = _mm_shuffle_epi32(s0, 0x1B);    // FEBA
  s1 = _mm_shuffle_epi32(s1, 0xB1);     // DCHG
  s0 = _mm_blend_epi16(tmp, s1, 0xF0);  // DCBA
  s1 = _mm_alignr_epi8(s1, tmp, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

bool HasShaInstructions() {
  static const bool has = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  return has;
}

}  // namespace

namespace detail {

Sha256Digest Sha256Ni(const uint8_t* data, size_t size) {
  Sha256Stream s(true);
  s.Update(data, size);
  return s.Finish();
}

bool Sha256NiAvailable() { return HasShaInstructions(); }

}  // namespace detail

Sha256Stream::Sha256Stream() : Sha256Stream(HasShaInstructions()) {}

Sha256Stream::Sha256Stream(bool instructions) : ni_(instructions && HasShaInstructions()) { Reset(); }

void Sha256Stream::Reset() {
  static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(state_, kInit, sizeof state_);
  buffered_ = 0;
  total_ = 0;
  if (!ni_) crypto_hash_sha256_init(&sodium_);
}

void Sha256Stream::Update(const uint8_t* data, size_t size) {
  if (size == 0) return;
  if (!ni_) {
    crypto_hash_sha256_update(&sodium_, data, size);
    return;
  }
  total_ += size;
  if (buffered_ > 0) {
    const size_t take = std::min(size, sizeof block_ - buffered_);
    std::memcpy(block_ + buffered_, data, take);
    buffered_ += take;
    data += take;
    size -= take;
    if (buffered_ < sizeof block_) return;
    BlocksNi(state_, block_, 1);
    buffered_ = 0;
  }
  const size_t whole = size / 64;
  BlocksNi(state_, data, whole);
  buffered_ = size - whole * 64;
  if (buffered_ > 0) std::memcpy(block_, data + whole * 64, buffered_);
}

Sha256Digest Sha256Stream::Finish() {
  Sha256Digest d{};
  if (!ni_) {
    crypto_hash_sha256_final(&sodium_, d.data());
    Reset();
    return d;
  }
  // The tail, the 0x80 marker and the bit length in one or two last blocks.
  uint8_t last[128] = {};
  if (buffered_ > 0) std::memcpy(last, block_, buffered_);
  last[buffered_] = 0x80;
  const size_t n = buffered_ < 56 ? 64 : 128;
  const uint64_t bits = total_ * 8;
  for (int i = 0; i < 8; ++i) last[n - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  BlocksNi(state_, last, n / 64);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) d[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  }
  Reset();
  return d;
}

Sha256Digest Sha256(const uint8_t* data, size_t size) {
  if (HasShaInstructions()) return detail::Sha256Ni(data, size);
  static_assert(crypto_hash_sha256_BYTES == 32);
  Sha256Digest d{};
  crypto_hash_sha256(d.data(), data, size);
  return d;
}

Sha256Digest Sha256(std::string_view data) {
  return Sha256(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string HexLower(const Sha256Digest& d) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(64, '0');
  for (size_t i = 0; i < d.size(); ++i) {
    out[2 * i] = kHex[d[i] >> 4];
    out[2 * i + 1] = kHex[d[i] & 15];
  }
  return out;
}

std::string Sha256Hex(const uint8_t* data, size_t size) { return HexLower(Sha256(data, size)); }
std::string Sha256Hex(std::string_view data) { return HexLower(Sha256(data)); }

}  // namespace quev::common
