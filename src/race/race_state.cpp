// The field record's stopwatches and the idle clock they wait on before a scene starts.
#include "race/race_state.h"

namespace race {

const engine::Clock& IdleClock() {
  static const engine::Clock clock(engine::Clock::Mode::Simulated);
  return clock;
}

RaceState::RaceState(const engine::Clock& clock)
    : RetroDelay(clock),
      Cronom(clock),
      CronomTot(clock),
      SWfine(clock),
      swck1(clock),
      swck2(clock) {}

void RaceState::UseClock(const engine::Clock& clock) {
  RetroDelay = engine::Stopwatch(clock);
  Cronom = engine::Stopwatch(clock);
  CronomTot = engine::Stopwatch(clock);
  SWfine = engine::Stopwatch(clock);
  swck1 = engine::Stopwatch(clock);
  swck2 = engine::Stopwatch(clock);
}

}  // namespace race
