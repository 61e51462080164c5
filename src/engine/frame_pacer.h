// Paces a window run: the measured dt of each frame, 60 frames a second at most, pauses not
// counted.
#pragma once

#include <chrono>

namespace engine {

// The frame loop reads the wall clock only through this: the platform's clock stays simulated
// and moves by the dt handed out here (clamped by the platform).
class FramePacer {
 public:
  using WallClock = std::chrono::steady_clock;
  // The game counts some things in frames (the camera fly-in, the camera roll), so it runs at
  // 60 frames a second on every display, 90 and 120 Hz ones included.
  static constexpr int kFramesPerSecond = 60;
  static constexpr WallClock::duration kFrameInterval =
      std::chrono::duration_cast<WallClock::duration>(
          std::chrono::duration<double>(1.0 / kFramesPerSecond));
  static constexpr float kNormalDeltaSeconds = 1.0f / kFramesPerSecond;

  // A frame starts at `now`: its dt is the time since the last frame started; the first frame,
  // and the first after a pause, get the normal 1/60 s.
  float BeginFrame(WallClock::time_point now);
  // When the next frame may start. A frame that ran late moves the schedule on instead of
  // letting frames catch up, so no two frames start closer than an interval after a stall.
  WallClock::time_point NextFrameAt() const { return nextFrameAt_; }
  // The game was away (focus lost, app in the background): the time until the next frame is not
  // game time.
  void Pause() { running_ = false; }

 private:
  bool running_ = false;
  WallClock::time_point lastStart_{};
  WallClock::time_point nextFrameAt_{};
};

}  // namespace engine
