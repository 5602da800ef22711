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

struct UniformGenerator {
  std::array<int32_t, GeneratorTableSize + 1> table{};  // positions 1..55, element 0 unused
  int32_t shortCursor = 24;  // entry written 24 draws ago; the one that is added
  int32_t longCursor = 55;   // entry written 55 draws ago; the one replaced and returned

  // One draw step: the new entry, divided by the divisor, in [0, 1).
  float next() {
    int32_t& entry = table[longCursor];
    entry = (table[shortCursor] + entry) % GeneratorModulus;
    const float u = static_cast<float>(static_cast<double>(entry) / GeneratorDivisor);
    if (--shortCursor == 0)
      shortCursor = GeneratorTableSize;
    if (--longCursor == 0)
      longCursor = GeneratorTableSize;
    return u;
  }
};

// Builds the seeded table (table[1] = 3783, table[i] = (2 table[i-1] + i) mod 2^14) and sets the
// cursors to 24 and 55, without the warm-up.
void seedTable(UniformGenerator& generator);

// seedTable followed by the warm-up: the state in which every run starts.
void initialise(UniformGenerator& generator);

// The uniform that a table entry k (0..16383) yields.
inline float uniformOfEntry(int32_t k) {
  return static_cast<float>(static_cast<double>(k) / GeneratorDivisor);
}

// The table entry k whose uniform is exactly u, or -1 when u is no value the generator can
// return (as with numbers scripted by tests). Lets the transport replace a function of a drawn
// uniform by a lookup in a table filled with that same function, bit for bit.
inline int32_t entryOfUniform(float u) {
  const double scaled = static_cast<double>(u) * GeneratorDivisor + 0.5;
  if (!(scaled >= 0.0 && scaled < GeneratorModulus))
    return -1;
  const auto k = static_cast<int32_t>(scaled);
  return uniformOfEntry(k) == u ? k : -1;
}

}  // namespace phantomrun
