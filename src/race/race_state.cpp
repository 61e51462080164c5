// The race record's stopwatches and the idle clock they wait on before a scene starts.
#include "race/race_state.h"

namespace race {

const engine::Clock& IdleClock() {
  static const engine::Clock clock;
  return clock;
}

RaceState::RaceState(const engine::Clock& clock) : drive(clock), timing(clock) {}

void RaceState::UseClock(const engine::Clock& clock) {
  drive.RetroDelay = engine::Stopwatch(clock);
  timing.Cronom = engine::Stopwatch(clock);
  timing.CronomTot = engine::Stopwatch(clock);
  timing.SWfine = engine::Stopwatch(clock);
  timing.swck1 = engine::Stopwatch(clock);
  timing.swck2 = engine::Stopwatch(clock);
}

}  // namespace race
