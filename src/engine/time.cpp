// The engine clock and stopwatches.
#include "engine/time.h"

namespace engine {

Clock::Clock(Mode mode) : mode_(mode), origin_(std::chrono::steady_clock::now()) {}

Duration Clock::Now() const {
  if (mode_ == Mode::Simulated) return simulated_;
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - origin_);
}

void Clock::Advance(Duration step) {
  simulated_ += step;
}

void Stopwatch::Start() {
  if (running_) return;
  running_ = true;
  startedAt_ = clock_->Now();
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += clock_->Now() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  running_ = false;
  accumulated_ = Duration{0};
}

void Stopwatch::Restart() {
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
