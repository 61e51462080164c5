// devicemotion readings, mapped to the screen by screen.orientation.angle.
#include "engine/web/device_motion.h"

#include <emscripten.h>

#include "engine/sdl/tilt_axes.h"

namespace engine::web {

namespace {

// The page keeps the newest reading that has values: a browser without the sensor still sends
// one event, with every value null, which must not read as a phone lying flat.
// clang-format off
EM_JS(void, ListenToDeviceMotion, (), {
  Module.tiltraceMotion = { x: 0, y: 0, z: 0, fresh: false };
  Module.tiltraceMotionListener = (event) => {
    const g = event.accelerationIncludingGravity;
    if (!g || typeof g.x !== 'number' || typeof g.y !== 'number' || typeof g.z !== 'number') return;
    Module.tiltraceMotion = { x: g.x, y: g.y, z: g.z, fresh: true };
  };
  window.addEventListener('devicemotion', Module.tiltraceMotionListener);
});
EM_JS(void, StopListeningToDeviceMotion, (), {
  if (Module.tiltraceMotionListener) window.removeEventListener('devicemotion', Module.tiltraceMotionListener);
  Module.tiltraceMotionListener = null;
});
// Writes the reading into `out` (x, y, z) and returns 1 when one came since the last call.
EM_JS(int, TakeDeviceMotion, (float* out), {
  const motion = Module.tiltraceMotion;
  if (!motion || !motion.fresh) return 0;
  motion.fresh = false;
  HEAPF32[out >> 2] = motion.x;
  HEAPF32[(out >> 2) + 1] = motion.y;
  HEAPF32[(out >> 2) + 2] = motion.z;
  return 1;
});
EM_JS(int, ScreenOrientationAngle, (), {
  if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
  return typeof window.orientation === 'number' ? window.orientation : 0;
});
// clang-format on

}  // namespace

SDL_DisplayOrientation OrientationOfScreenAngle(int angle) {
  switch (((angle % 360) + 360) % 360) {
    case 90:
      return SDL_ORIENTATION_LANDSCAPE;
    case 180:
      return SDL_ORIENTATION_PORTRAIT_FLIPPED;
    case 270:
      return SDL_ORIENTATION_LANDSCAPE_FLIPPED;
    default:
      return SDL_ORIENTATION_PORTRAIT;
  }
}

DeviceMotion::DeviceMotion() {
  ListenToDeviceMotion();
}

DeviceMotion::~DeviceMotion() {
  StopListeningToDeviceMotion();
}

std::optional<TiltEvent> DeviceMotion::TakeReading() {
  float reading[3];
  if (!TakeDeviceMotion(reading)) return std::nullopt;
  return TiltEvent{sdl::TiltInScreenAxes(Vec3(reading[0], reading[1], reading[2]),
                                         OrientationOfScreenAngle(ScreenOrientationAngle()))};
}

}  // namespace engine::web
