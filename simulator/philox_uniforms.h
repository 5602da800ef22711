// The independent-stream generator of seeded runs: Philox4x32-10 (Random123), a counter-based
// generator. Every history has its own stream: the key is the run's seed, the counter the
// history's index in the run and the number of the block of four draws within the history. A
// history's numbers therefore depend only on the seed and its index, never on which thread or
// process tracks it or on what was drawn before.
//
// A uniform takes the top 24 bits of a 32-bit output: u = k / 2^24, k = 0 .. 2^24 - 1, so u lies
// in [0, 1), 0 included (the free-path draw redraws an exact 0), and every value is a float.
// The source has no generator entries, so the transport evaluates its functions of the uniform
// directly instead of looking them up in the reference generator's per-entry tables.
#pragma once

#include <Random123/philox.h>

#include <cstdint>

namespace phantomrun {

// Bits of a 32-bit output that make a uniform: a float holds 24 significant bits.
constexpr int UniformBits = 24;

struct PhiloxUniforms {
  using Generator = r123::Philox4x32;  // 10 rounds
  Generator generator;
  Generator::key_type key{};
  Generator::ctr_type counter{};
  Generator::ctr_type block{};
  int used = 4;  // outputs of `block` already handed out

  explicit PhiloxUniforms(uint64_t seed) {
    key.v[0] = static_cast<uint32_t>(seed);
    key.v[1] = static_cast<uint32_t>(seed >> 32);
  }

  // The stream of history `index` from its start.
  void startHistory(uint64_t index) {
    counter.v[0] = static_cast<uint32_t>(index);
    counter.v[1] = static_cast<uint32_t>(index >> 32);
    counter.v[2] = 0;
    counter.v[3] = 0;
    used = 4;
  }

  float next() {
    if (used == 4) [[unlikely]]
      refill();
    const uint32_t bits = block.v[used++] >> (32 - UniformBits);
    return static_cast<float>(bits) * (1.0f / (1u << UniformBits));
  }

  // The next block of four outputs. Kept out of line, so that next() stays small enough to be
  // inlined into the transport's draws.
  [[gnu::noinline]] void refill() {
    block = generator(counter, key);
    // The block number within the history: 2^64 blocks, more than any history draws.
    if (++counter.v[2] == 0)
      ++counter.v[3];
    used = 0;
  }
};

}  // namespace phantomrun
