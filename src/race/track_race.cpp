// TrackRace: scene start and frame step of the race controller, composed from the shared stages.
#include "race/track_race.h"

#include "race/race_frame.h"
#include "race/race_guide.h"
#include "race/scene_start.h"
#include "race/track_race_stages.h"

namespace race {

// Start fills the inherited race state once, stage by stage, and Update then advances that same
// state frame by frame, handing over to RunRaceStages when the fly-in no longer holds the car
// back. Both build a fresh context around a raw pointer to the submission, which stays owned by
// this object.
TrackRace::TrackRace(ScoreSubmissionFactory makeSubmission)
    : TrackRace(makeSubmission, kTrackRaceSettings) {}

// A null factory is not called and leaves submission_ null, which EndRace tests before it starts a
// score write.
TrackRace::TrackRace(ScoreSubmissionFactory makeSubmission, const RaceSettings& settings)
    : RaceController(settings),
      submission_(makeSubmission != nullptr ? makeSubmission() : nullptr) {
  Publish("GotoMenu", &TrackRace::GotoMenu);
  Publish("Exit", &TrackRace::Exit);
}

void TrackRace::Start() {
  PrepareRecords();
  CarParts& parts = state_.parts;
  parts.specialSkinBody = MaterialParam("SkinMartPanda");
  parts.specialSkinBodyKit = MaterialParam("SkinMartBodyKit");
  parts.specialSkinSpoiler = MaterialParam("SkinMartSpoiler");

  RaceContext context = Context(submission_.get());
  ReadSensitivity(state_.setup, context);
  ReadTiltHold(state_.setup, context);
  StartCheckpointClocks(state_.timing, state_.sounds);
  BindCar(state_, context);
  ReadRaceParameters(state_, context);
  ReadOnlineFlag(state_.online, context);
  BuildCar(state_, context);
  WirePedals(context);
  BindHud(state_, context);
  BindSaveStatus(state_.online, context);
  BindPedalPictures(state_.pedals, context);
  StartLapClock(state_.timing, context);
}

void TrackRace::Update() {
  // The cast drops any fraction, so a length of 3.5 is passed as 3.
  SoundStartCount(state_.sounds.signals, static_cast<int>(Settings().flyInLength));
  RaceContext context = Context(submission_.get());
  ShowStartCount(state_, context);
  // While this returns true the frame ends here: nothing is sensed, no lap counts and the car is
  // not driven, though the start count above still runs.
  if (PlayFlyIn(state_.camera, state_.pedals, Self(), Settings())) return;
  RunRaceStages(state_, context);
}

void TrackRace::Exit() {
  GetPlatform().RequestQuit();
}

}  // namespace race
