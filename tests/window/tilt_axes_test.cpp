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

}  // namespace
}  // namespace windowtest
