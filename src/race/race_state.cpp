// The race record's stopwatches and the idle clock they wait on before a scene starts.
#include "race/race_state.h"

namespace race {

const engine::Clock& IdleClock() {
  static const engine::Clock clock;
  return clock;
}

RaceState::RaceState(const engine::Clock& clock) : drive(clock), timing(clock) {}

void RaceState::UseClock(const engine::Clock& clock) {
  drive.reverseDelay = engine::Stopwatch(clock);
  timing.lapClock = engine::Stopwatch(clock);
  timing.raceClock = engine::Stopwatch(clock);
  timing.endClock = engine::Stopwatch(clock);
  timing.checkpoint1Debounce = engine::Stopwatch(clock);
  timing.checkpoint2Debounce = engine::Stopwatch(clock);
}

}  // namespace race
