// The accelerometer in the screen's axes, whichever way the phone is turned.
#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/tilt_axes.h"

namespace windowtest {
namespace {

struct TiltCase {
  const char* name;
  SDL_DisplayOrientation orientation;
  // What the game reads (x the screen's right, y its top, in g) for 1 g along the device's own
  // right (natural +x) and along its own top (natural +y).
  engine::Vec2 deviceRight;
  engine::Vec2 deviceTop;
};

void PrintTo(const TiltCase& c, std::ostream* out) {
  *out << c.name;
}

class TiltAxes : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltAxes, ReadInTheScreensAxesInG) {
  const TiltCase& c = GetParam();
  const float g = SDL_STANDARD_GRAVITY;
  const engine::Vec3 right = engine::sdl::TiltInScreenAxes({g, 0.0f, 0.5f * g}, c.orientation);
  EXPECT_FLOAT_EQ(right.x, c.deviceRight.x);
  EXPECT_FLOAT_EQ(right.y, c.deviceRight.y);
  EXPECT_FLOAT_EQ(right.z, 0.5f);  // out of the screen, whichever way it is turned
  const engine::Vec3 top = engine::sdl::TiltInScreenAxes({0.0f, g, 0.0f}, c.orientation);
  EXPECT_FLOAT_EQ(top.x, c.deviceTop.x);
  EXPECT_FLOAT_EQ(top.y, c.deviceTop.y);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, TiltAxes,
    ::testing::Values(
        // Turned a quarter anticlockwise: the device's right side is the screen's top.
        TiltCase{"LandscapeRightSideUp", SDL_ORIENTATION_LANDSCAPE, {0, 1}, {-1, 0}},
        // Turned a quarter clockwise: the device's left side is the screen's top.
        TiltCase{"LandscapeLeftSideUp", SDL_ORIENTATION_LANDSCAPE_FLIPPED, {0, -1}, {1, 0}},
        TiltCase{"Portrait", SDL_ORIENTATION_PORTRAIT, {1, 0}, {0, 1}},
        TiltCase{"PortraitUpsideDown", SDL_ORIENTATION_PORTRAIT_FLIPPED, {-1, 0}, {0, -1}},
        TiltCase{"UnknownKeepsTheDeviceAxes", SDL_ORIENTATION_UNKNOWN, {1, 0}, {0, 1}}),
    [](const ::testing::TestParamInfo<TiltCase>& info) { return std::string(info.param.name); });

// A sensor's raw float reaches the game as the nearest thousandth of g, the float that reads
// back from three decimals: what the race steers by and its replay keeps are the same short value.
TEST(TiltAxes, ReadingsAreKeptToThousandthsOfG) {
  struct Case {
    const char* what;
    float deviceG;  // along the device's right, in g
    float reads;
  } cases[] = {
      {"rounds_down", 0.1234567f, 0.123f},      {"rounds_up", -0.2716f, -0.272f},
      {"nearly_a_thousandth", 0.0009f, 0.001f}, {"tiny_reading_is_level", 0.0004f, 0.0f},
      {"beyond_one_g", 1.98765f, 1.988f},
  };
  for (const Case& c : cases) {
    const engine::Vec3 read = engine::sdl::TiltInScreenAxes(
        {c.deviceG * SDL_STANDARD_GRAVITY, 0.0f, 0.0f}, SDL_ORIENTATION_PORTRAIT);
    EXPECT_EQ(read.x, c.reads) << c.what;
  }
}

}  // namespace
}  // namespace windowtest
