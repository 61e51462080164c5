// Turns a driver's hands into the lines of a scripted input.
#include "input_recorder.h"

#include <cmath>
#include <cstdio>

namespace refdriver {

namespace {

// The race steers by the "Horizontal" axis plus twice the tilt, so half the steering tilts the
// car the same; a phone reports its tilt to a hundredth of a g or so, and a change below that
// is not written.
constexpr float kTiltPerSteering = 0.5f;
constexpr float kTiltStep = 0.01f;

}  // namespace

void InputRecorder::Step(std::int64_t frame, const race::DriverInput& input) {
  // A phone drawing 30 frames a second runs two steps a frame and takes its input at the first:
  // hands that change only on odd steps drive the same race at 30 frames a second as at 60.
  if (frame % 2 == 0) return;
  char line[64];
  const auto key = [&](const char* name, bool& held, bool wanted) {
    if (held == wanted) return;
    held = wanted;
    std::snprintf(line, sizeof line, "%lld key %s %s\n", static_cast<long long>(frame), name,
                  wanted ? "down" : "up");
    text_ += line;
  };
  // A key let go of before the other is pressed, so the two never overlap.
  if (input.pedal != 1) key("up", throttle_, false);
  if (input.pedal != -1) key("down", brake_, false);
  key("up", throttle_, input.pedal == 1);
  key("down", brake_, input.pedal == -1);
  const float tilt = std::round(kTiltPerSteering * input.steering * 1000.0f) / 1000.0f;
  if (std::fabs(tilt - tilt_) >= kTiltStep || (tilt == 0.0f && tilt_ != 0.0f)) {
    tilt_ = tilt;
    std::snprintf(line, sizeof line, "%lld tilt %.3f -1 0\n", static_cast<long long>(frame),
                  static_cast<double>(tilt));
    text_ += line;
  }
}

}  // namespace refdriver
