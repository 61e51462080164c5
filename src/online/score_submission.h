// The online end of a race: sends the time of a won online race and shows the server's answer.
#pragma once

#include <memory>

#include "race/race_online.h"

namespace online {

class OnlineScoreSubmission : public race::ScoreSubmission {
 public:
  // Reads "DeviceId", "PlayerNome" and "Track", shows "Saving..." and starts SetRanking as a
  // routine of `owner`.
  void Start(engine::Platform& platform, engine::Script& owner, race::RaceOnline& online,
             common::Ticks raceTime) override;
  // Once the reply is in: one of the three write texts in "NetSaveResults"; StrSave is emptied.
  void ShowReply(race::RaceOnline& online) override;
};

std::unique_ptr<race::ScoreSubmission> MakeScoreSubmission();

}  // namespace online
