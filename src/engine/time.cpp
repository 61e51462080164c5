// Stopwatches on the engine clock.
#include "engine/time.h"

namespace engine {

void Stopwatch::Start() {
  // A second Start must not move startedAt_, or the time run so far would be lost.
  if (running_) return;
  running_ = true;
  startedAt_ = clock_->Now();
}

void Stopwatch::Stop() {
  if (!running_) return;
  // Stretches add up: 2 s, a stop, then 3 s give 5 s.
  accumulated_ += clock_->Now() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  running_ = false;
  accumulated_ = Duration{0};
}

void Stopwatch::Restart() {
  // Reset has to come first, because Start does nothing on a running stopwatch.
  Reset();
  Start();
}

Duration Stopwatch::Elapsed() const {
  if (!running_) return accumulated_;
  return accumulated_ + (clock_->Now() - startedAt_);
}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
}

std::int64_t Stopwatch::ElapsedTicks() const {
  return Elapsed().count();
}

}  // namespace engine
