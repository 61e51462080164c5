// The start's count over the fly-in: "3", "2", "1" across its steps, then "GO" once it ends.
#pragma once

namespace race {

// What the start count shows at a step of the race's opening.
enum class StartCount { None, Three, Two, One, Go };

// How long "GO" stays after the fly-in ends: 0.75 s at 60 steps a second.
constexpr int kGoSteps = 45;

// `stepsSinceFlyInBegan` counts the fly-in's car steps from 0; the fly-in lasts `flyInSteps`.
// The fly-in is split into three equal thirds (3, 2, 1); GO follows for kGoSteps.
constexpr StartCount StartCountAt(int stepsSinceFlyInBegan, int flyInSteps) {
  if (stepsSinceFlyInBegan < 0 || flyInSteps <= 0) return StartCount::None;
  if (stepsSinceFlyInBegan < flyInSteps) {
    const int third = stepsSinceFlyInBegan * 3 / flyInSteps;
    return third == 0 ? StartCount::Three : third == 1 ? StartCount::Two : StartCount::One;
  }
  return stepsSinceFlyInBegan < flyInSteps + kGoSteps ? StartCount::Go : StartCount::None;
}

}  // namespace race
