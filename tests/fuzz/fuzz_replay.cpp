// Fuzz target: the replay reader takes any text without fault, and what it takes stays inside
// the bounds a playback relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "race/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::optional<race::RaceReplay> replay = race::ReadReplay(text, problem);
  if (!replay) {
    if (problem.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  if (replay->Steps() < 1 || replay->Steps() > race::StepBudget(replay->TimeLimitTicks()))
    __builtin_trap();
  for (const race::ReplayRun& run : replay->runs) {
    if (run.count < 1 || !(std::abs(run.step.steering) <= 1.0f) || !std::isfinite(run.step.tilt))
      __builtin_trap();
  }
  // What was read is written back to a text that reads as the same replay.
  std::string again;
  const std::optional<race::RaceReplay> reread = race::ReadReplay(race::ReplayText(*replay), again);
  if (!reread || race::ReplayText(*reread) != race::ReplayText(*replay)) __builtin_trap();
  return 0;
}
