// The seeded generator's numbers and the exact shortcuts of the functions of its uniforms: the
// generator gives Random123's Philox4x32-10 outputs, and every float a shortcut gives is the
// library's, checked over all 2^24 uniforms.
#include "uniform_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry.h"
#include "philox_uniforms.h"

namespace phantomrun {
namespace {

// The two blocks computed together are Random123's, also where the block number carries into
// the counter's last word, and the uniforms are their top 24 bits in order.
TEST(UniformFunctionsTest, PhiloxBlocksAreRandom123s) {
  const r123::Philox4x32 philox;
  for (const uint64_t seed : {uint64_t{0}, uint64_t{7}, uint64_t{0xfedcba9876543210}}) {
    for (const uint64_t history : {uint64_t{0}, uint64_t{123456789012}}) {
      for (const uint64_t block : {uint64_t{0}, uint64_t{6}, uint64_t{0xffffffff}}) {
        std::array<uint32_t, 8> two{};
        philoxTwoBlocks(static_cast<uint32_t>(history), static_cast<uint32_t>(history >> 32), block,
                        static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), two);
        for (uint64_t half = 0; half < 2; ++half) {
          const uint64_t n = block + half;
          const r123::Philox4x32::ctr_type counter = {
              {static_cast<uint32_t>(history), static_cast<uint32_t>(history >> 32),
               static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32)}};
          const r123::Philox4x32::key_type key = {
              {static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)}};
          const auto expected = philox(counter, key);
          for (int i = 0; i < 4; ++i)
            ASSERT_EQ(two[4 * half + i], expected.v[i]) << seed << " " << history << " " << n;
        }
      }
    }
  }
  PhiloxUniforms u(7);
  u.startHistory(123456789012u);
  for (uint32_t n = 0; n < 5; ++n) {
    const r123::Philox4x32::ctr_type counter = {{0xbe991a14u, 28u, n, 0u}};
    const auto block = philox(counter, {{7u, 0u}});
    for (int i = 0; i < 4; ++i) {
      const FineDraw d = u.nextFine();
      ASSERT_EQ(static_cast<uint32_t>(d.fine), block.v[i] >> 8);
      ASSERT_EQ(d.value, static_cast<float>(d.fine) * 0x1p-24f);
    }
  }
}

// -ln u lies within its bound of the library's value for every uniform but 0, and the free path
// is the library's float for every uniform and coefficients from thin to dense.
TEST(UniformFunctionsTest, FreePathIsTheLibrarysForEveryUniform) {
  double worst = 0.0;
  int64_t fallbacks = 0;
  for (int32_t k = 1; k < (1 << FineUniformBits); ++k) {
    const float u = static_cast<float>(k) * 0x1p-24f;
    const double library = -std::log(static_cast<double>(u));
    const double shortcut = negLogOfFine(k);
    worst = std::max(worst, std::abs(shortcut - library) / library);
    for (const double mu : {0.0187, 1.0, 37.5}) {
      const auto expected = static_cast<float>(library / mu);
      ASSERT_EQ(freePathOfFine(k, u, mu), expected) << k << " " << mu;
      const double q = shortcut / mu;
      fallbacks +=
          static_cast<float>(q - q * FreePathMargin) != static_cast<float>(q + q * FreePathMargin);
    }
  }
  EXPECT_LT(worst, 0x1p-50);
  EXPECT_LT(fallbacks, 3 * 200);  // about 2^-19 of the draws call the library
}

// The entry offset is the library's float for every uniform: for the shipped geometry (30 cm
// field at 100 cm), a narrow beam, and the widest beam the table serves.
TEST(UniformFunctionsTest, EntryOffsetIsTheLibrarysForEveryUniform) {
  for (const auto& [field, ffd] : {std::pair{30.0f, 100.0f}, {1.0f, 150.0f}, {199.0f, 100.0f}}) {
    SCOPED_TRACE(field);
    RunParameters p;
    p.fieldSize = field;
    p.ffd = ffd;
    p.phantomThickness = 10.0f;
    const Geometry g = setUpGeometry(p);
    const FineEntryTable table = makeFineEntryTable(g.beamAngle, g.ffd);
    ASSERT_TRUE(table.usable);
    double worst = 0.0;
    for (int32_t k = 0; k < (1 << FineUniformBits); ++k) {
      const float u = static_cast<float>(k) * 0x1p-24f;
      const double library = entryOffset(g, u);
      const auto offset = entryOffsetOfFine(table, k, [&] { return library; });
      ASSERT_EQ(offset, static_cast<float>(library)) << k;
      ASSERT_EQ(std::signbit(offset), std::signbit(static_cast<float>(library))) << k;
      const int32_t centred = std::abs(k - (1 << 23));
      if (library != 0.0)
        worst = std::max(worst, std::abs(std::abs(library) - tanOfFine(table, centred) * g.ffd) /
                                    std::abs(library));
    }
    EXPECT_LT(worst, 0x1p-49);
  }
  // A beam wider than a right angle is left to the library.
  EXPECT_FALSE(makeFineEntryTable(1.6f, 100.0f).usable);
}

}  // namespace
}  // namespace phantomrun
