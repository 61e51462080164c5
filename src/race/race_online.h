// The online end of a race: the race's online record and the seam the score submission plugs into.
#pragma once

#include <memory>
#include <string>

#include "common/ticks.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/widget.h"

namespace race {

// What an online race keeps: whether it is one, and the label that shows the server's answer.
struct RaceOnline {
  int onlineRace = 0;
  engine::Widget* saveStatusText = nullptr;
};

// Sends the time of a won online race and shows what the server answered. The race controller
// owns one when the game has an online mode; without one an online win sends nothing.
class ScoreSubmission {
 public:
  virtual ~ScoreSubmission() = default;
  // A won online race: show "Saving..." and start the write as a routine owned by `owner`,
  // which shows the server's answer in "NetSaveResults" when it comes, then sends the race's
  // replay. `replayText` is the replay the race keeps as it ends (it is made later in the same
  // step, so it is read when the write is answered; empty: the race kept none). `online` and
  // `replayText` live as long as `owner`.
  virtual void Start(engine::Platform& platform, engine::Script& owner, RaceOnline& online,
                     common::Ticks raceTime, const std::string& replayText) = 0;
};

using ScoreSubmissionFactory = std::unique_ptr<ScoreSubmission> (*)();

}  // namespace race
