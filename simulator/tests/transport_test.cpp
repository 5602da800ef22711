#include "transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "philox_uniforms.h"
#include "reference_transport.h"
#include "test_support.h"

namespace phantomrun {
namespace {

using testing::ScriptedUniforms;

InputData fixtureInput(float thickness) {
  testing::ScratchDirectory dir;
  testing::copyFixtures(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  InputData in = loadInputData();
  std::filesystem::current_path(previous);
  in.parameters.phantomThickness = thickness;
  return in;
}

// The transport with its tables and caches must give bit for bit the tallies of the
// straightforward formula-by-formula history, and leave the generator in the same state.
TEST(TransportTest, TalliesEqualTheStraightforwardHistoryBitForBit) {
  for (const float thickness : {10.0f, 25.0f}) {
    const InputData in = fixtureInput(thickness);
    const auto tables = makeTransportTables(in);
    auto fast = std::make_unique<TransportState>();
    auto plain = std::make_unique<Tallies>();
    // The transport draws from the batched stream, the plain history from the generator itself.
    UniformGenerator g2;
    initialise(g2);
    UniformStream g1 = streamFrom(g2);
    // 200000 histories spread over the spectrum as a run spreads them.
    constexpr float histories = 200000.0f;
    for (int32_t ib = 2; ib <= in.spectrum.binLimit; ++ib) {
      const int32_t count = binPhotonCount(in.spectrum, histories, ib);
      runBin(*tables, *fast, g1, ib, count);
      const float e0 = static_cast<float>(ib * 0.5);
      for (int32_t n = 0; n < count; ++n)
        reference::runHistory(in, *plain, g2, e0, ib);
    }
    const UniformGenerator after = generatorOf(g1);
    EXPECT_EQ(after.table, g2.table);
    EXPECT_EQ(after.longCursor, g2.longCursor);
    EXPECT_EQ(after.shortCursor, g2.shortCursor);
    EXPECT_EQ(0, std::memcmp(fast->tallies.film.cells.data(), plain->film.cells.data(),
                             sizeof plain->film.cells));
    EXPECT_EQ(0, std::memcmp(fast->tallies.slice.cells.data(), plain->slice.cells.data(),
                             sizeof plain->slice.cells));
    float film = 0.0f, slice = 0.0f;
    for (float c : plain->film.cells)
      film += c;
    for (float c : plain->slice.cells)
      slice += c;
    EXPECT_GT(film, 0.0f);
    EXPECT_GT(slice, 0.0f);
  }
}

// Seeded histories, whose functions of the uniform come from exact shortcuts instead of the
// library, must give bit for bit the tallies of the straightforward history drawing the same
// Philox streams; also for a beam wider than the tangent table serves.
TEST(TransportTest, SeededTalliesEqualTheStraightforwardHistoryBitForBit) {
  // Only the uniforms, so that the straightforward history evaluates every function itself.
  struct ValuesOnly {
    PhiloxUniforms uniforms{20261213};
    float next() { return uniforms.next(); }
  };
  for (const auto& [thickness, fieldSize] : {std::pair{10.0f, 30.0f}, {25.0f, 300.0f}}) {
    SCOPED_TRACE(fieldSize);
    InputData in = fixtureInput(thickness);
    in.parameters.fieldSize = fieldSize;
    const auto tables = makeTransportTables(in);
    EXPECT_EQ(tables->source.fineEntry.usable, fieldSize < 100.0f);
    auto fast = std::make_unique<TransportState>();
    auto plain = std::make_unique<Tallies>();
    PhiloxUniforms seeded(20261213);
    ValuesOnly values;
    uint64_t history = 0;
    for (int32_t ib = 2; ib <= in.spectrum.binLimit; ++ib) {
      const int32_t count = binPhotonCount(in.spectrum, 100000.0f, ib);
      for (int32_t n = 0; n < count; ++n, ++history) {
        seeded.startHistory(history);
        values.uniforms.startHistory(history);
        runHistory(*tables, *fast, seeded, binEnergyOf(ib), ib);
        reference::runHistory(in, *plain, values, binEnergyOf(ib), ib);
      }
    }
    EXPECT_EQ(0, std::memcmp(fast->tallies.film.cells.data(), plain->film.cells.data(),
                             sizeof plain->film.cells));
    EXPECT_EQ(0, std::memcmp(fast->tallies.slice.cells.data(), plain->slice.cells.data(),
                             sizeof plain->slice.cells));
  }
}

TEST(TransportTest, PrecomputedTablesEqualTheirFormulas) {
  const InputData in = fixtureInput(10.0f);
  const auto t = makeTransportTables(in);
  for (int32_t k = 0; k < GeneratorModulus; ++k) {
    float offset, coordinate;
    entryCoordinate(t->geometry, uniformOfEntry(k), offset, coordinate);
    ASSERT_EQ(offset, t->source.entry[k][0]);
    ASSERT_EQ(coordinate, t->source.entry[k][1]);
    ASSERT_EQ(-std::log(static_cast<double>(uniformOfEntry(k))), t->attenuation.negLogUniform[k]);
  }
}

// The cached brackets answer as the plain search does for every value on a fine sweep,
// including the edges of the cells and the rows themselves.
TEST(TransportTest, CachedBracketsEqualThePlainSearch) {
  const InputData in = fixtureInput(10.0f);
  const auto t = makeTransportTables(in);
  const auto check = [](const auto& cache, const float* table, int32_t last, float top) {
    for (float v = 0.0f; v < top; v = std::nextafter(v + v * 1e-4f + 1e-6f, top)) {
      ASSERT_EQ(cache.upper(table, last, v), upperRow(table, last, v)) << v;
    }
    for (int32_t i = 1; i <= last; ++i) {
      if (table[i] < top) {
        ASSERT_EQ(cache.upper(table, last, table[i]), upperRow(table, last, table[i]));
      }
    }
  };
  const AttenuationData& m = t->attenuation;
  check(m.brackets, m.energy.data(), m.rowCount, 150.0f);
  check(t->scatter.xBrackets, t->scatter.x.data(), ScatterRows, 10.0f);
  check(t->scatter.cumulativeBrackets, t->scatter.cumulative.data(), ScatterRows, 1.0f);
}

// A history of a bin below the 5 keV cut-off draws only its entry point and deposits its whole
// energy there, in depth bin 1.
TEST(TransportTest, PhotonBelowCutOffDepositsAtItsEntryPoint) {
  InputData in = fixtureInput(10.0f);
  in.parameters.leadThickness = 0.0f;
  const auto t = makeTransportTables(in);
  auto state = std::make_unique<TransportState>();
  // R2 = 0.5 puts y at the field centre; R1 = 0.2 enters at x < 20 with weight 1.
  ScriptedUniforms u{{0.2f, 0.5f}};
  runHistory(*t, *state, u, 4.5f, 9);
  EXPECT_EQ(u.drawn, 2u);
  float offset, x;
  entryCoordinate(t->geometry, 0.2f, offset, x);
  EXPECT_EQ(state->tallies.slice.at(PrimaryKind, binIndex(x, FilmBins), 1), 4.5f);
}

// Entries outside the slab are redrawn in pairs; a photon entering at x >= 20 carries the lead
// weight into every score.
TEST(TransportTest, EntryRedrawAndLeadWeight) {
  InputData in = fixtureInput(10.0f);
  in.parameters.fieldSize = 60.0f;  // wider than the slab at the surface: some entries miss it
  const auto t = makeTransportTables(in);
  auto state = std::make_unique<TransportState>();
  // R1 = 0.001 lies beyond x = 0 and is redrawn with its partner; then x > 20 (R1 = 0.6),
  // y at the centre, and a 4 keV photon deposits weight x 4 keV.
  ScriptedUniforms u{{0.001f, 0.5f, 0.6f, 0.5f}};
  runHistory(*t, *state, u, 4.0f, 8);
  EXPECT_EQ(u.drawn, 4u);
  float total = 0.0f;
  for (float c : state->tallies.slice.cells)
    total += c;
  EXPECT_EQ(total, static_cast<float>(4.0 * t->source.leadWeight[8]));
  EXPECT_LT(t->source.leadWeight[8], 1.0f);
}

}  // namespace
}  // namespace phantomrun
