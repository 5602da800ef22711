#include "uniform_generator.h"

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

}  // namespace phantomrun
