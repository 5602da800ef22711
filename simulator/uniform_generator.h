// UniformGenerator: the simulator's one source of random numbers, an additive lagged Fibonacci
// generator x(n) = (x(n-24) + x(n-55)) mod 2^14 with a fixed built-in seed, so that two runs on
// the same input files draw the same sequence and give the same result file.
#pragma once

#include <array>
#include <cstdint>

namespace phantomrun {

// The table holds 14-bit integers, so the generator yields at most 16384 distinct uniforms.
constexpr int32_t GeneratorModulus = 16384;
// A uniform is a table entry divided by 16384.1 stored in single precision (16384.099609375):
// slightly above the modulus so that the largest entry stays below 1.
constexpr float GeneratorDivisor = 16384.1f;
// Lags of the recurrence: the table has 55 entries, the short lag is 24.
constexpr int32_t GeneratorTableSize = 55;
// Draws discarded after seeding so that the regular start-up pattern of the table is mixed.
constexpr int32_t GeneratorWarmUp = 3000;

// The uniform that a table entry k (0..16383) yields.
inline float uniformOfEntry(int32_t k) {
  return static_cast<float>(static_cast<double>(k) / GeneratorDivisor);
}

// uniformOfEntry for every entry, filled once at start-up: a load instead of a division per draw.
std::array<float, GeneratorModulus> makeUniformTable();
inline const std::array<float, GeneratorModulus> UniformOfEntry = makeUniformTable();

struct UniformGenerator {
  std::array<int32_t, GeneratorTableSize + 1> table{};  // positions 1..55, element 0 unused
  int32_t shortCursor = 24;  // entry written 24 draws ago; the one that is added
  int32_t longCursor = 55;   // entry written 55 draws ago; the one replaced and returned
  int32_t lastEntry = 0;     // the entry of the latest draw

  // One draw step: the new entry, divided by the divisor, in [0, 1).
  float next() {
    int32_t& entry = table[longCursor];
    // Both entries lie in 0..16383, so their sum is never negative and the remainder modulo the
    // power of two 2^14 is its low 14 bits.
    entry = (table[shortCursor] + entry) & (GeneratorModulus - 1);
    lastEntry = entry;
    if (--shortCursor == 0)
      shortCursor = GeneratorTableSize;
    if (--longCursor == 0)
      longCursor = GeneratorTableSize;
    return UniformOfEntry[entry];
  }
};

// Builds the seeded table (table[1] = 3783, table[i] = (2 table[i-1] + i) mod 2^14) and sets the
// cursors to 24 and 55, without the warm-up.
void seedTable(UniformGenerator& generator);

// seedTable followed by the warm-up: the state in which every run starts.
void initialise(UniformGenerator& generator);

// The same sequence as UniformGenerator, produced in batches for the history loop: the latest 55
// entries and a batch of the following ones lie in draw order in one buffer, so that a draw is a
// load and an increment, and the recurrence runs in a tight loop once per batch instead of
// moving two cursors round the table at every draw.
struct UniformStream {
  // Draws per batch: enough that refilling is rare, small enough to stay in the first-level cache.
  static constexpr int32_t Batch = 1024;
  static constexpr int32_t Size = GeneratorTableSize + Batch;
  // entries[0..54]: the 55 entries before the batch, oldest first; entries[55..]: the batch.
  std::array<int32_t, Size> entries{};
  int32_t index = Size;  // the next entry to hand out
  // Position in UniformGenerator's table of entries[0], to give back the generator's state.
  int32_t firstPosition = GeneratorTableSize;

  int32_t nextEntry() {
    if (index == Size) [[unlikely]]
      refill();
    return entries[index++];
  }
  float next() { return UniformOfEntry[nextEntry()]; }

  // Moves the last 55 entries to the front and computes the next batch.
  void refill();
};

// A stream that continues where the generator stands.
UniformStream streamFrom(const UniformGenerator& generator);

// The generator, table and cursors, as it would stand after the draws taken from the stream.
UniformGenerator generatorOf(const UniformStream& stream);

// A draw together with the generator entry it came from, so that functions of the drawn uniform
// can be looked up in tables filled per entry. A source of scripted numbers has no entries
// (entry -1); the functions are then evaluated directly. A source with uniforms of 24 bits
// (nextFine) hands out its own draws, with the integer of the uniform (uniform_functions.h).
struct Draw {
  float value = 0.0f;
  int32_t entry = -1;
};

template <class Uniforms>
inline auto draw(Uniforms& uniforms) {
  if constexpr (requires { uniforms.nextFine(); }) {
    return uniforms.nextFine();
  } else if constexpr (requires { uniforms.nextEntry(); }) {
    const int32_t entry = uniforms.nextEntry();
    // Entries are never negative: the compiler may drop the callers' paths for entry -1.
    if (entry < 0)
      __builtin_unreachable();
    return Draw{UniformOfEntry[entry], entry};
  } else if constexpr (requires { uniforms.lastEntry; }) {
    const float value = uniforms.next();
    return Draw{value, uniforms.lastEntry};
  } else {
    return Draw{uniforms.next(), -1};
  }
}

}  // namespace phantomrun
