// Game steps from frame times: a display near a whole number of steps a frame snaps to it.
#include "engine/step_clock.h"

#include <cmath>

namespace engine {

namespace {
// A frame within this share of a whole number of steps runs exactly that many: 59 to 61 Hz is
// one step a frame, 29.5 to 30.5 Hz two, so vsync jitter never doubles or skips a step.
constexpr double kSnapShare = 1.0 / 59.0;
// Frame times typed as decimals (--dt 0.0222) add up to a whole step only nearly.
constexpr double kWholeStepSlack = 1e-3;
}  // namespace

int StepClock::StepsFor(double frameSeconds) {
  const double steps =
      std::isfinite(frameSeconds) && frameSeconds > 0.0 ? frameSeconds * kStepsPerSecond : 0.0;
  const double whole = std::round(steps);
  int due = 0;
  if (whole >= 1.0 && std::abs(steps - whole) <= kSnapShare * whole) {
    due = whole > kMaxStepsPerFrame ? kMaxStepsPerFrame + 1 : static_cast<int>(whole);
  } else {
    owedSteps_ += steps;
    const double fullSteps = std::floor(owedSteps_ + kWholeStepSlack);
    due = fullSteps > kMaxStepsPerFrame ? kMaxStepsPerFrame + 1 : static_cast<int>(fullSteps);
    owedSteps_ -= fullSteps;
    if (owedSteps_ < kWholeStepSlack) owedSteps_ = 0.0;
  }
  hitBound_ = due > kMaxStepsPerFrame;
  if (hitBound_) {
    due = kMaxStepsPerFrame;
    owedSteps_ = 0.0;
  }
  return due;
}

}  // namespace engine
