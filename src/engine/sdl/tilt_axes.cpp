// Device axes to screen axes for the accelerometer.
#include "engine/sdl/tilt_axes.h"

#include "engine/analog_grid.h"

namespace engine::sdl {

Vec3 TiltInScreenAxes(Vec3 device, SDL_DisplayOrientation orientation) {
  // On the thousandths' grid before the game sees it: what the race steers by is what its
  // replay keeps, in a few digits.
  const Vec3 g = OnAnalogGrid(device / SDL_STANDARD_GRAVITY);
  switch (orientation) {
    case SDL_ORIENTATION_LANDSCAPE:  // turned a quarter anticlockwise: the device's right is up
      return {-g.y, g.x, g.z};
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:  // a quarter clockwise: the device's left is up
      return {g.y, -g.x, g.z};
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
      return {-g.x, -g.y, g.z};
    case SDL_ORIENTATION_PORTRAIT:
    case SDL_ORIENTATION_UNKNOWN:
    default:
      return g;
  }
}

}  // namespace engine::sdl
