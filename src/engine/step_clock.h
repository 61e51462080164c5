// Turns the time rendered frames take into whole game steps of 1/60 s.
#pragma once

namespace engine {

// The game advances in fixed steps whatever the display draws, so a phone at 40 fps, a 144 Hz
// desktop and a headless run at any dt drive the same race. A frame runs the steps its time
// holds; the part of a step left over waits for the next frame.
class StepClock {
 public:
  static constexpr int kStepsPerSecond = 60;
  static constexpr double kStepSeconds = 1.0 / kStepsPerSecond;
  // Past this many steps in one frame the game slows down instead of spiralling: a frame that
  // runs more steps only takes longer, and the next one owes even more.
  static constexpr int kMaxStepsPerFrame = 4;

  // The steps due after a rendered frame of `frameSeconds` (0 for a frame that comes before the
  // next step is due).
  int StepsFor(double frameSeconds);
  // The last frame owed more than kMaxStepsPerFrame steps: the rest were dropped.
  bool LastFrameHitBound() const { return hitBound_; }
  // Wall time from the last frame until its next step is due.
  double SecondsUntilNextStep() const { return (1.0 - owedSteps_) * kStepSeconds; }

 private:
  double owedSteps_ = 0.0;  // the part of a step carried over, in [0, 1)
  bool hitBound_ = false;
};

}  // namespace engine
