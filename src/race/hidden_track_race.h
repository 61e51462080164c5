// HiddenTrackRace: the offline race controller of the hidden track.
#pragma once

#include "race/race_controller.h"

namespace race {

// TrackRace's race without a fly-in, a disqualification, an online mode or sensitivity settings:
// fault boxes are obstacles, the race end is judged again on every finish frame while all laps
// are driven, and the scene returns to "Welcome" 2.1 s after the end.
class HiddenTrackRace : public RaceController {
 public:
  HiddenTrackRace();

  void Start() override;
  void Update() override;
};

}  // namespace race
