// TrackRaceRaisedRay: TrackRace with its centre ray starting directly above the car's origin.
#pragma once

#include "race/track_race.h"

namespace race {

// Every stage, operation and online rule of TrackRace; only the centre ray's geometry differs (its
// settings).
class TrackRaceRaisedRay : public TrackRace {
 public:
  explicit TrackRaceRaisedRay(ScoreSubmissionFactory makeSubmission = nullptr)
      : TrackRace(makeSubmission, kRaisedRaySettings) {}
};

}  // namespace race
