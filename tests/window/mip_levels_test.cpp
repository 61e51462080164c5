// The smaller mip levels made on the CPU: sizes at the edges of odd pictures, and what each
// texel of a level averages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sdl/mip_levels.h"

namespace windowtest {
namespace {

using Pixels = std::vector<std::uint8_t>;

struct CoverageCase {
  const char* name;
  int width, height;
  Pixels coverage;
  int halfWidth, halfHeight;
  Pixels expected;
};

void PrintTo(const CoverageCase& c, std::ostream* out) {
  *out << c.name;
}

class CoverageLevels : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageLevels, EachValueIsTheMeanOfTheBlockItCovers) {
  const CoverageCase& c = GetParam();
  int halfWidth = 0, halfHeight = 0;
  const Pixels level =
      engine::sdl::HalfSizeCoverage(c.coverage.data(), c.width, c.height, halfWidth, halfHeight);
  EXPECT_EQ(halfWidth, c.halfWidth);
  EXPECT_EQ(halfHeight, c.halfHeight);
  EXPECT_EQ(level, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CoverageLevels,
    ::testing::Values(
        CoverageCase{"TwoByTwoRoundsToNearest", 2, 2, {0, 255, 255, 255}, 1, 1, {191}},
        CoverageCase{
            "FourByTwoKeepsItsBlocksApart", 4, 2, {0, 0, 255, 255, 0, 0, 255, 255}, 2, 1, {0, 255}},
        // An odd column is left out, as a GPU's own mip pass does.
        CoverageCase{"OddWidthDropsTheLastColumn", 3, 2, {100, 100, 7, 100, 100, 7}, 1, 1, {100}},
        // A one-texel-wide strip shrinks in height only, its column counted twice.
        CoverageCase{"OneWideShrinksInHeightOnly", 1, 4, {0, 200, 40, 40}, 1, 2, {100, 40}}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) {
      return std::string(info.param.name);
    });

TEST(PictureLevels, TransparentTexelsLendNoColour) {
  // One opaque red texel beside three clear green ones: the level stays red, a quarter opaque.
  const Pixels rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0};
  int halfWidth = 0, halfHeight = 0;
  const Pixels level = engine::sdl::HalfSizeLevel(rgba.data(), 2, 2, halfWidth, halfHeight);
  EXPECT_EQ(level, (Pixels{255, 0, 0, 64}));
}

}  // namespace
}  // namespace windowtest
