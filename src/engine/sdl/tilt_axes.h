// The accelerometer turned from the device's natural axes into the screen's, by display
// orientation.
#pragma once

#include <SDL.h>

#include "engine/math.h"

namespace engine::sdl {

// SDL reports acceleration in m/s² along the device's natural (portrait) axes, whichever way the
// phone is turned. The game reads x as the screen's right and y as its top, in g (z, out of the
// screen, is the same either way), each to the nearest thousandth of g (OnAnalogGrid). An
// orientation SDL cannot tell keeps the natural axes.
Vec3 TiltInScreenAxes(Vec3 deviceMetresPerSecondSquared, SDL_DisplayOrientation orientation);

}  // namespace engine::sdl
