// HiddenTrackRace: scene start and frame step of the hidden track's controller.
#include "race/hidden_track_race.h"

#include "race/scene_start.h"
#include "race/special_race.h"

namespace race {

HiddenTrackRace::HiddenTrackRace() : RaceController(kHiddenTrackSettings) {
  Publish("GotoMenu", &HiddenTrackRace::GotoMenu);
}

void HiddenTrackRace::Start() {
  PrepareRecords();
  RaceContext context = Context();
  // No sensitivity settings and no online flag are read.
  UseFixedSensitivity(state_.setup, Settings());
  ReadTiltHold(state_.setup, context);
  StartCheckpointClocks(state_.timing, state_.sounds);
  BindCar(state_, context);
  ReadRaceParameters(state_, context);
  BuildCar(state_, context);
  WirePedals(context);
  BindHud(state_, context);
  BindPedalPictures(state_.pedals, context);
  StartLapClock(state_.timing, context);
}

void HiddenTrackRace::Update() {
  CountOpeningFrames(state_.camera, state_.pedals, Settings());
  RaceContext context = Context();
  RunOfflineRaceStages(state_, context);
}

}  // namespace race
