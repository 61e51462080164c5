// Frame pacing: measured dt from frame starts, an absolute 60 Hz schedule, pauses left out.
#include "engine/frame_pacer.h"

namespace engine {

float FramePacer::BeginFrame(WallClock::time_point now) {
  float dt = kNormalDeltaSeconds;
  if (running_) {
    dt = std::chrono::duration<float>(now - lastStart_).count();
  }
  // On schedule (or early, after a short sleep's rounding) the next slot follows this one; late
  // by more than a frame, the schedule starts again from now.
  const bool onSchedule = running_ && now < nextFrameAt_ + kFrameInterval;
  nextFrameAt_ = (onSchedule ? nextFrameAt_ : now) + kFrameInterval;
  lastStart_ = now;
  running_ = true;
  return dt;
}

}  // namespace engine
