// A race's replay as text: what the race read from the store at its start, then the driver's
// input of every car step, run-length packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preferences.h"
#include "race/driver_input.h"

namespace race {

// The largest replay the game writes or reads.
inline constexpr std::size_t kMostReplayBytes = 64 * 1024;

// The driver's input of one car step, as the race used it.
struct ReplayStep {
  std::uint8_t pedals = 0;  // PedalBits
  float steering = 0.0f;    // the "Horizontal" axis
  float tilt = 0.0f;        // the accelerometer's x, in g
  bool operator==(const ReplayStep&) const = default;
};

// `count` equal steps in a row.
struct ReplayRun {
  std::int64_t count = 0;
  ReplayStep step;
};

struct RaceReplay {
  std::string gameVersion;     // the program that drove the race
  std::string contentVersion;  // the digest of the track's scene file
  std::string track;           // the scene name
  // The store values the race read at its start, by key; a key the store did not hold is absent.
  std::vector<engine::PreferencesStore::Entry> store;
  std::vector<ReplayRun> runs;

  std::int64_t Steps() const;
  // The stored race parameters, as the race reads them (absent or unreadable: 0).
  std::int64_t TimeLimitTicks() const;
};

// Appends a step, joining it to the last run when it is the same input.
void AppendStep(std::vector<ReplayRun>& runs, const ReplayStep& step);

// The most car steps a race with this time limit may take: the limit itself, plus room for the
// opening (the camera's fly-in or the opening steps) and for the run-up to the first crossing,
// which no clock limits: a player who waits a minute at the start has driven no replay we keep.
std::int64_t StepBudget(std::int64_t timeLimitTicks);

std::string ReplayText(const RaceReplay& replay);
// Why a text is not a replay the game reads.
enum class ReplayFault { TooLarge, OverBudget, Malformed };
// The replay in `text`; nothing, with `problem` saying what is wrong (and `fault`, when given,
// which kind of wrong), when the text is larger than kMostReplayBytes, is not a replay line by
// line, or holds more steps than its time limit allows.
std::optional<RaceReplay> ReadReplay(std::string_view text, std::string& problem,
                                     ReplayFault* fault = nullptr);

// The content version of a track: FNV-1a (64 bits) of its scene file's bytes, 16 hex digits.
std::string ContentDigest(std::string_view sceneFileText);
// The same digest of a scene file read piece by piece, so no copy of the whole file is held (a
// track's scene is up to 1.3 MB); a file that cannot be read digests as no bytes.
std::string FileContentDigest(const std::filesystem::path& file);

}  // namespace race
