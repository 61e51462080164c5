// Input scripts that mean the same steps at every frame rate.
#pragma once

#include <string>

namespace testsupport {

// Input is sampled once a rendered frame and held for the steps that frame runs, so an input line
// means the same step at every rate only when it falls on a step that begins a frame at every
// rate: an odd step (at 30 fps a frame runs steps 2k-1 and 2k).

// An input script in frames at 60 fps with each event moved to the odd step at or before it.
std::string OnOddSteps(const std::string& script);

// The script in rendered frames at `fps`: a step becomes the frame whose first step it is (a test
// failure names a step that begins no frame at that rate).
std::string AtFrameRate(const std::string& stepScript, long fps);

}  // namespace testsupport
