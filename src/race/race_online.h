// The online end of a race: the race's online record and the seam the score submission plugs into.
#pragma once

#include <memory>
#include <string>

#include "common/ticks.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/widget.h"

namespace race {

// What an online race keeps: whether it is one, the server's reply and the label that shows it.
struct RaceOnline {
  int onlineRace = 0;
  std::string StrSave;  // the write's reply (or error text); empty: nothing new to show
  engine::Widget* saveStatusText = nullptr;
};

// Sends the time of a won online race and shows what the server answered. The race controller
// owns one when the game has an online mode; without one an online win sends nothing.
class ScoreSubmission {
 public:
  virtual ~ScoreSubmission() = default;
  // A won online race: show "Saving..." and start the write as a routine owned by `owner`.
  virtual void Start(engine::Platform& platform, engine::Script& owner, RaceOnline& online,
                     common::Ticks raceTime) = 0;
  // Every frame after the race: once the reply is in, show it and empty StrSave.
  virtual void ShowReply(RaceOnline& online) = 0;
};

using ScoreSubmissionFactory = std::unique_ptr<ScoreSubmission> (*)();

}  // namespace race
