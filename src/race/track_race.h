// TrackRace: the race controller of a track scene, hung on the scene's camera.
#pragma once

#include <memory>

#include "race/race_controller.h"
#include "race/race_online.h"

namespace race {

class TrackRace : public RaceController {
 public:
  // `makeSubmission` gives the online mode its score write; null: online wins send nothing.
  explicit TrackRace(ScoreSubmissionFactory makeSubmission = nullptr);

  void Start() override;
  void Update() override;

  // Bound by scene controls.
  void Exit();

 protected:
  // A controller that is TrackRace with other settings.
  TrackRace(ScoreSubmissionFactory makeSubmission, const RaceSettings& settings);

 private:
  std::unique_ptr<ScoreSubmission> submission_;
};

}  // namespace race
