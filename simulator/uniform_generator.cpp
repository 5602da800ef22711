#include "uniform_generator.h"

#include <algorithm>

namespace phantomrun {

std::array<float, GeneratorModulus> makeUniformTable() {
  std::array<float, GeneratorModulus> values{};
  for (int32_t k = 0; k < GeneratorModulus; ++k)
    values[k] = uniformOfEntry(k);
  return values;
}

void seedTable(UniformGenerator& generator) {
  // Fixed seed of the first entry; the doubling recurrence spreads it over the 14 bits.
  generator.table[1] = 3783;
  for (int32_t i = 2; i <= GeneratorTableSize; ++i) {
    generator.table[i] = (2 * generator.table[i - 1] + i) % GeneratorModulus;
  }
  generator.shortCursor = 24;
  generator.longCursor = 55;
}

void initialise(UniformGenerator& generator) {
  seedTable(generator);
  for (int32_t n = 0; n < GeneratorWarmUp; ++n) {
    generator.next();
  }
}

namespace {

// Table position (1..55) that lies n steps below position p, going round.
int32_t positionBelow(int32_t p, int32_t n) {
  return ((p - 1 - n) % GeneratorTableSize + GeneratorTableSize) % GeneratorTableSize + 1;
}

// The recurrence x(n) = (x(n-24) + x(n-55)) mod 2^14 over the batch part of the buffer.
void computeBatch(UniformStream& stream) {
  constexpr int32_t shortLag = GeneratorTableSize - 24;  // 31 entries after the oldest
  int32_t* x = stream.entries.data();
  for (int32_t n = GeneratorTableSize; n < UniformStream::Size; ++n)
    x[n] =
        (x[n - GeneratorTableSize + shortLag] + x[n - GeneratorTableSize]) & (GeneratorModulus - 1);
  stream.index = GeneratorTableSize;
}

}  // namespace

void UniformStream::refill() {
  std::copy(entries.end() - GeneratorTableSize, entries.end(), entries.begin());
  firstPosition = positionBelow(firstPosition, Batch);
  computeBatch(*this);
}

UniformStream streamFrom(const UniformGenerator& generator) {
  UniformStream stream;
  // The oldest entry is the one the long cursor replaces next; the others follow it downwards.
  stream.firstPosition = generator.longCursor;
  for (int32_t j = 0; j < GeneratorTableSize; ++j)
    stream.entries[j] = generator.table[positionBelow(generator.longCursor, j)];
  computeBatch(stream);
  return stream;
}

UniformGenerator generatorOf(const UniformStream& stream) {
  UniformGenerator generator;
  const int32_t oldest = stream.index - GeneratorTableSize;
  generator.longCursor = positionBelow(stream.firstPosition, oldest);
  generator.shortCursor = positionBelow(generator.longCursor, GeneratorTableSize - 24);
  for (int32_t j = 0; j < GeneratorTableSize; ++j)
    generator.table[positionBelow(generator.longCursor, j)] = stream.entries[oldest + j];
  generator.lastEntry = stream.entries[stream.index - 1];
  return generator;
}

}  // namespace phantomrun
