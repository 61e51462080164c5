// The online end of a race: sends the time of a won online race and shows the server's answer.
#pragma once

#include <memory>

#include "race/race_online.h"

namespace online {

class OnlineScoreSubmission : public race::ScoreSubmission {
 public:
  // Reads "DeviceId", "PlayerNome" and "Track", shows "Saving..." and starts SetRanking as a
  // routine of `owner`; its outcome shows one of the three write texts in "NetSaveResults".
  // A saved write is followed by the race's replay (SendReplay), when the race kept one.
  void Start(engine::Platform& platform, engine::Script& owner, race::RaceOnline& online,
             common::Ticks raceTime, const std::string& replayText) override;
};

std::unique_ptr<race::ScoreSubmission> MakeScoreSubmission();

}  // namespace online
