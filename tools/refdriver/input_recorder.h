// Writes what a driver's hands do, step by step, as a scripted input a phone player could have
// given: the throttle and brake as the arrow keys, the steering as the phone's tilt.
#pragma once

#include <cstdint>
#include <string>

#include "race/driver_input.h"

namespace refdriver {

class InputRecorder {
 public:
  // The hands of one game step, taken at `frame`'s first step (one step a frame, 60 a second);
  // only the odd frames' are written.
  void Step(std::int64_t frame, const race::DriverInput& input);
  // One event a line ("FRAME key up down", "FRAME tilt X -1 0"), as engine::ScriptedInput reads.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool throttle_ = false;
  bool brake_ = false;
  float tilt_ = 0.0f;
};

}  // namespace refdriver
