// The part of the screen where the sky's gradient differs from its horizon colour.
#pragma once

#include <array>

#include "engine/math.h"

namespace engine::sdl {

// At most five corners: the screen square cut by one line.
struct SkyCover {
  std::array<Vec2, 5> corners{};  // in normalised device coordinates, as a triangle fan
  int count = 0;                  // 0: no pixel looks above the horizon
};

// The screen's part (in normalised device coordinates) whose view rays point above the
// camera's horizontal plane, grown by two pixels. Below it the sky is its horizon colour,
// which the frame is cleared to, so only this part needs the sky drawn.
SkyCover AboveHorizon(const Mat4& inverseViewProjection, Vec3 cameraPosition, Vec2 viewportSize);

// The whole screen, for a warm-up that must draw the sky whatever the camera sees.
SkyCover WholeScreen();

}  // namespace engine::sdl
