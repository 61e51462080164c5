// The player's driver: the controls, or a replay of them.
#include "race/race_driver.h"

#include "race/pedals.h"
#include "race/race_context.h"
#include "race/race_state.h"
#include "race/replay_tape.h"

namespace race {

void DriveAsPlayer(RaceState& state, RaceContext& context) {
  ReadPlayerControls(state.input, state.pedals, context.platform.GetInput(), state.setup.hold);
  FeedPlayback(state.replay, state.input, state.pedals);
}

}  // namespace race
