// Figures of a window run for --stats: frame times, draw calls, vertices, start-up and memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

class FrameStats {
 public:
  using Clock = std::chrono::steady_clock;

  // One frame that ran from `start` to `end` and drew with these figures.
  void AddFrame(Clock::time_point start, Clock::time_point end, int drawCalls,
                std::int64_t vertices);

  // One call of the frame loop that ran `steps` game steps (0 when none was due yet), and
  // whether it owed more than a frame runs.
  void AddSteps(int steps, bool hitBound);

  // The lines printed at exit: frames, fps (all frames, and the later half's), frame time median /
  // p95 / max, game steps a frame and how often the bound was hit, draw calls and vertices of the
  // last frame, the first frame's time after the program started, memory.
  std::string Report() const;

  // When the program started (its static initialisation), for the time to the first frame.
  static Clock::time_point ProgramStart();

 private:
  std::string StepsReport() const;

  std::vector<float> frameMs_;
  std::vector<Clock::time_point> frameStarts_;
  std::vector<std::int64_t> framesWithSteps_;  // [n]: frames that ran n steps
  std::int64_t boundHits_ = 0;
  Clock::time_point first_{}, last_{};
  double firstFrameShownMs_ = 0.0;
  int drawCalls_ = 0;
  std::int64_t vertices_ = 0;
};

// Memory of this process now, in MiB: resident, its anonymous part (heap and other private
// memory), and the peak resident.
struct MemoryFigures {
  double residentMb = 0, anonymousMb = 0, peakResidentMb = 0;
};
MemoryFigures ReadMemoryFigures();

}  // namespace engine::sdl
