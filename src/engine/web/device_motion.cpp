// devicemotion readings, mapped to the screen by screen.orientation.angle.
#include "engine/web/device_motion.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/input.h"
#include "engine/sdl/tilt_axes.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(int, ScreenOrientationAngle, (), {
  if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
  return typeof window.orientation === 'number' ? window.orientation : 0;
});
// clang-format on

// The browser's angle is how far the screen's content is turned anticlockwise from the device's
// natural portrait, as Android's display rotation that SDL reads.
SDL_DisplayOrientation OrientationOf(int angle) {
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

EM_BOOL OnDeviceMotion(int, const EmscriptenDeviceMotionEvent* event, void* userData) {
  if ((event->supportedFields &
       EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY) == 0) {
    return EM_FALSE;
  }
  static_cast<DeviceMotion*>(userData)->Receive(
      Vec3(static_cast<float>(event->accelerationIncludingGravityX),
           static_cast<float>(event->accelerationIncludingGravityY),
           static_cast<float>(event->accelerationIncludingGravityZ)));
  return EM_FALSE;
}

}  // namespace

DeviceMotion::DeviceMotion() {
  emscripten_set_devicemotion_callback(this, EM_FALSE, &OnDeviceMotion);
}

DeviceMotion::~DeviceMotion() {
  emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
}

void DeviceMotion::Receive(Vec3 deviceMetresPerSecondSquared) {
  latest_ = deviceMetresPerSecondSquared;
  fresh_ = true;
}

void DeviceMotion::Apply(Input& input) {
  if (!fresh_) return;
  fresh_ = false;
  input.SetAcceleration(sdl::TiltInScreenAxes(latest_, OrientationOf(ScreenOrientationAngle())));
}

}  // namespace engine::web
