// The engine clock and stopwatches that read it. Durations count 100 ns ticks.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

using Duration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// The game clock: simulated in every run. The platform advances it by exactly one step's dt at
// the start of each game step, so two readings in one step agree, a pause (which runs no frame)
// does not count, and a run is reproducible at any frame rate.
class Clock {
 public:
  Duration Now() const { return now_; }
  void Advance(Duration step) { now_ += step; }

 private:
  Duration now_{0};
};

// Measures elapsed time on the engine clock: start, stop, reset, restart.
class Stopwatch {
 public:
  explicit Stopwatch(const Clock& clock) : clock_(&clock) {}

  void Start();    // no effect when running
  void Stop();     // keeps the elapsed time
  void Reset();    // stops and zeroes
  void Restart();  // zeroes and starts
  bool IsRunning() const { return running_; }

  Duration Elapsed() const;
  std::int64_t ElapsedMilliseconds() const;  // whole milliseconds, truncated
  std::int64_t ElapsedTicks() const;         // 100 ns units

 private:
  const Clock* clock_;
  bool running_ = false;
  Duration accumulated_{0};
  Duration startedAt_{0};
};

// Timing: the dt of the step being run and the rendered frame's number, set by the platform.
struct FrameTime {
  float deltaSeconds = 1.0f / 60.0f;
  std::int64_t frame = 0;  // 1 for the first frame after the first scene's start
};

}  // namespace engine
