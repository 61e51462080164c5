// The race's replay while it is driven: every car step's input recorded, kept beside the store
// when the race ends; or, in a playback, the steps of a replay fed back in their place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "race/race_context.h"
#include "race/replay_format.h"

namespace race {

struct Pedals;
struct RaceState;

struct ReplayTape {
  bool started = false;
  RaceReplay recording;  // the store values read at the start and the steps so far
  std::int64_t recordedSteps = 0;
  std::int64_t budget = 0;  // the steps the race may take and still be kept
  bool overBudget = false;  // the race ran longer: it keeps no replay
  bool tooLarge = false;    // its replay grew past what a replay holds: it keeps none
  bool kept = false;        // the race ended and its replay was made
  std::string keptText;     // that replay, for the online race end to send after its write
  const RaceReplay* playback = nullptr;  // fed instead of the player's controls; not owned
  std::size_t playRun = 0;               // the run being fed
  std::int64_t playedInRun = 0;          // its steps fed so far
  std::int64_t playedSteps = 0;          // all steps fed so far
  std::int64_t playSteps = 0;            // all steps of the playback
};

// The keys of the store values a race reads when it starts.
std::vector<std::string> RaceStoreKeys(const std::string& trackTag);

// "replayTAG.txt" beside the store: the last race on that track.
std::filesystem::path ReplayFile(const std::filesystem::path& storeFile, const std::string& tag);

// In a playback, the player's controls just read are replaced by the replay's next step (once all
// of it is fed, they are kept as read).
void FeedPlayback(ReplayTape& tape, DriverInput& input, Pedals& pedals);
// Records the car step's driver input, whoever filled it. The step that ends the race keeps the
// replay.
void RecordInput(RaceState& state, RaceContext& context);

// Feeds `replay` to the race from its next car step on.
void StartPlayback(ReplayTape& tape, const RaceReplay& replay);
// Every step of the playback has been fed.
bool PlaybackFinished(const ReplayTape& tape);

}  // namespace race
