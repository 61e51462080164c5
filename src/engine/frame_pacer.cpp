// Frame pacing: measured dt from frame starts, pauses left out.
#include "engine/frame_pacer.h"

namespace engine {

float FramePacer::BeginFrame(WallClock::time_point now) {
  const float dt =
      running_ ? std::chrono::duration<float>(now - lastStart_).count() : kFirstFrameSeconds;
  lastStart_ = now;
  running_ = true;
  return dt;
}

}  // namespace engine
