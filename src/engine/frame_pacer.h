// Measures a window run's frames: the dt of each frame from the wall clock, pauses not counted.
#pragma once

#include <chrono>

namespace engine {

// The frame loop reads the wall clock only through this: the platform's clock stays simulated
// and moves by whole game steps, as many as the dt handed out here holds.
class FramePacer {
 public:
  using WallClock = std::chrono::steady_clock;
  static constexpr float kFirstFrameSeconds = 1.0f / 60.0f;

  // A frame starts at `now`: its dt is the time since the last frame started; the first frame,
  // and the first after a pause, get one step's time.
  float BeginFrame(WallClock::time_point now);
  WallClock::time_point LastFrameStart() const { return lastStart_; }
  // The game was away (focus lost, app in the background): the time until the next frame is not
  // game time.
  void Pause() { running_ = false; }

 private:
  bool running_ = false;
  WallClock::time_point lastStart_{};
};

}  // namespace engine
