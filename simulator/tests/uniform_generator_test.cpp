/*
 * Checks the table generator against fixed numbers. Seeding fills the table, and initialise leaves
 * the cursors at set positions. Each draw writes a new entry at the long cursor and returns that
 * entry's uniform. The batched stream must reproduce those draws and hand back an identical
 * generator state.
 */
#include "uniform_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace phantomrun {
namespace {

TEST(UniformGeneratorTest, SeedTableHoldsTheDoublingSequence) {
  UniformGenerator g;
  seedTable(g);
  // Entries 46 to 55 count down by one from 16336. The first ten are listed literally.
  const std::vector<int32_t> first = {3783, 7568,  15139, 13898, 11417,
                                      6456, 12919, 9462,  2549,  5108};
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(g.table[i], first[i - 1]) << "entry " << i;
  for (int i = 46; i <= 55; ++i)
    EXPECT_EQ(g.table[i], 16336 - (i - 46)) << "entry " << i;
}

TEST(UniformGeneratorTest, WarmUpLeavesCursorsAt49And25) {
  UniformGenerator g;
  initialise(g);
  EXPECT_EQ(g.shortCursor, 49);
  EXPECT_EQ(g.longCursor, 25);
}

TEST(UniformGeneratorTest, FirstDrawsAfterInitialise) {
  UniformGenerator g;
  initialise(g);
  // Each draw overwrites the table at the long cursor's position before the draw, and returns
  // uniformOfEntry of that value. For example, 14830 / 16384.0996 ≈ 0.9051459.
  const std::vector<int32_t> written = {14830, 6771, 16224, 6161, 9348, 14206, 6464, 4721};
  for (std::size_t n = 0; n < written.size(); ++n) {
    const int32_t position = g.longCursor;
    const float u = g.next();
    EXPECT_EQ(g.table[position], written[n]) << "draw " << n + 1;
    EXPECT_EQ(u, uniformOfEntry(written[n]));
    if (n == 0) {
      EXPECT_EQ(u, 0.9051459f);
    }
    if (n == 1) {
      EXPECT_EQ(u, 0.41326654f);
    }
  }
}

// A divisor slightly above the integer range keeps the largest entry's uniform under 1.
TEST(UniformGeneratorTest, EntryZeroGivesZeroAndTheLargestStaysBelowOne) {
  EXPECT_EQ(uniformOfEntry(0), 0.0f);
  EXPECT_LT(uniformOfEntry(GeneratorModulus - 1), 1.0f);
  EXPECT_EQ(GeneratorDivisor, 16384.099609375f);
}

TEST(UniformGeneratorTest, DrawsCarryTheirEntryForTableLookups) {
  for (int32_t k = 0; k < GeneratorModulus; ++k)
    ASSERT_EQ(UniformOfEntry[k], uniformOfEntry(k));
  UniformGenerator g;
  initialise(g);
  const Draw d = draw(g);
  EXPECT_EQ(d.entry, 14830);
  EXPECT_EQ(d.value, 0.9051459f);
}

// The batched stream hands out the generator's sequence across several batches, from the state
// after the warm-up and from a state whose cursors stand elsewhere, and gives back the state.
TEST(UniformGeneratorTest, StreamFollowsTheGeneratorAcrossBatches) {
  // Seventeen extra draws shift the cursors, so the stream is also checked from a state that is
  // not fresh after the warm-up.
  for (const int32_t extraDraws : {0, 17}) {
    UniformGenerator g;
    initialise(g);
    for (int32_t n = 0; n < extraDraws; ++n)
      g.next();
    UniformStream stream = streamFrom(g);
    EXPECT_EQ(generatorOf(stream).table, g.table);
    // Running 3 batches plus 100 draws crosses batch refills. The state is compared exactly at the
    // first batch end and every 250 draws.
    for (int32_t n = 1; n <= 3 * UniformStream::Batch + 100; ++n) {
      const float u = g.next();
      const Draw d = draw(stream);
      ASSERT_EQ(d.entry, g.lastEntry) << "draw " << n;
      ASSERT_EQ(d.value, u) << "draw " << n;
      if (n % 250 == 0 || n == UniformStream::Batch) {
        const UniformGenerator back = generatorOf(stream);
        ASSERT_EQ(back.table, g.table) << "draw " << n;
        ASSERT_EQ(back.longCursor, g.longCursor) << "draw " << n;
        ASSERT_EQ(back.shortCursor, g.shortCursor) << "draw " << n;
      }
    }
  }
}

}  // namespace
}  // namespace phantomrun
