// The independent-stream generator of seeded runs: Philox4x32-10 (Random123), a counter-based
// generator. Every history has its own stream: the key is the run's seed, the counter the
// history's index in the run and the number of the block of four draws within the history. A
// history's numbers therefore depend only on the seed and its index, never on which thread or
// process tracks it or on what was drawn before.
//
// A uniform takes the top 24 bits of a 32-bit output: u = k / 2^24, k = 0 .. 2^24 - 1, so u lies
// in [0, 1), 0 included (the free-path draw redraws an exact 0), and every value is a float.
// The draws hand out k beside u, so that the transport can evaluate its functions of the uniform
// by the exact shortcuts of uniform_functions.h instead of calling the library.
#pragma once

#include <Random123/philox.h>

#include <array>
#include <cstdint>

#include "uniform_functions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace phantomrun {

// Bits of a 32-bit output that make a uniform: a float holds 24 significant bits.
constexpr int UniformBits = 24;

// Philox4x32-10 of the counter blocks (c0, c1, block) and (c0, c1, block + 1), the block number
// in the counter's words 2 and 3, under the key (k0, k1): eight 32-bit outputs, the first block's
// four first. The same numbers as Random123's r123::Philox4x32.
inline void philoxTwoBlocks(uint32_t c0, uint32_t c1, uint64_t block, uint32_t k0, uint32_t k1,
                            std::array<uint32_t, 8>& out) {
#if defined(__SSE2__)
  // One block in one register (lanes c0, c1, c2, c3). A round multiplies lanes 0 and 2 by the
  // two multipliers into 64-bit products (lo0, hi0, lo1, hi1) and forms (hi1 ^ c1 ^ k0, lo1,
  // hi0 ^ c3 ^ k1, lo0): the products reversed, xor c1 and c3 shifted down into lanes 0 and 2,
  // xor the key in lanes 0 and 2. The two blocks' rounds are independent, so they overlap.
  const uint64_t next = block + 1;
  __m128i a = _mm_set_epi32(static_cast<int32_t>(block >> 32), static_cast<int32_t>(block),
                            static_cast<int32_t>(c1), static_cast<int32_t>(c0));
  __m128i b = _mm_set_epi32(static_cast<int32_t>(next >> 32), static_cast<int32_t>(next),
                            static_cast<int32_t>(c1), static_cast<int32_t>(c0));
  const __m128i multipliers = _mm_set_epi32(0, static_cast<int32_t>(PHILOX_M4x32_1), 0,
                                            static_cast<int32_t>(PHILOX_M4x32_0));
  const __m128i bump =
      _mm_set_epi32(0, static_cast<int32_t>(PHILOX_W32_1), 0, static_cast<int32_t>(PHILOX_W32_0));
  __m128i key = _mm_set_epi32(0, static_cast<int32_t>(k1), 0, static_cast<int32_t>(k0));
#pragma GCC unroll 10
  for (int round = 0; round < 10; ++round) {
    if (round > 0)
      key = _mm_add_epi32(key, bump);
    const __m128i pa = _mm_mul_epu32(a, multipliers);
    const __m128i pb = _mm_mul_epu32(b, multipliers);
    a = _mm_xor_si128(
        _mm_xor_si128(_mm_shuffle_epi32(pa, _MM_SHUFFLE(0, 1, 2, 3)), _mm_srli_epi64(a, 32)), key);
    b = _mm_xor_si128(
        _mm_xor_si128(_mm_shuffle_epi32(pb, _MM_SHUFFLE(0, 1, 2, 3)), _mm_srli_epi64(b, 32)), key);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + 4), b);
#else
  const r123::Philox4x32 generator;
  const r123::Philox4x32::key_type key = {{k0, k1}};
  for (int half = 0; half < 2; ++half) {
    const uint64_t n = block + static_cast<uint64_t>(half);
    const r123::Philox4x32::ctr_type counter = {
        {c0, c1, static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32)}};
    const auto result = generator(counter, key);
    for (int i = 0; i < 4; ++i)
      out[static_cast<std::size_t>(4 * half + i)] = result.v[i];
  }
#endif
}

struct PhiloxUniforms {
  uint32_t key0 = 0, key1 = 0;
  uint32_t history0 = 0, history1 = 0;  // the history's index, low and high word
  uint64_t block = 0;                   // the next block of the history to compute
  std::array<uint32_t, 8> outputs{};
  std::array<int32_t, 8> fine{};  // the top 24 bits of each output
  std::array<float, 8> values{};  // fine / 2^24
  int used = 8;                   // draws of the two blocks already handed out

  explicit PhiloxUniforms(uint64_t seed)
      : key0(static_cast<uint32_t>(seed)), key1(static_cast<uint32_t>(seed >> 32)) {}

  // The stream of history `index` from its start.
  void startHistory(uint64_t index) {
    history0 = static_cast<uint32_t>(index);
    history1 = static_cast<uint32_t>(index >> 32);
    block = 0;
    used = 8;
  }

  float next() {
    if (used == 8) [[unlikely]]
      refill();
    return values[static_cast<std::size_t>(used++)];
  }

  FineDraw nextFine() {
    if (used == 8) [[unlikely]]
      refill();
    const auto i = static_cast<std::size_t>(used++);
    return {values[i], fine[i]};
  }

  // The next two blocks of four outputs, computed together: their rounds overlap, and a history
  // of about 19 draws waits for the generator three times instead of five. Kept out of line, so
  // that next() stays small enough to be inlined into the transport's draws.
  [[gnu::noinline]] void refill() {
    philoxTwoBlocks(history0, history1, block, key0, key1, outputs);
    // 2^64 blocks per history, more than any history draws.
    block += 2;
    for (std::size_t i = 0; i < 8; ++i) {
      fine[i] = static_cast<int32_t>(outputs[i] >> (32 - UniformBits));
      values[i] = static_cast<float>(fine[i]) * (1.0f / (1u << UniformBits));
    }
    used = 0;
  }
};

}  // namespace phantomrun
