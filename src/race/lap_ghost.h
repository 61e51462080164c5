// The ghost of the track's best lap: recorded while driving, kept beside the store, replayed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ticks.h"
#include "engine/math.h"
#include "engine/object.h"
#include "race/race_context.h"

namespace race {

struct RaceState;

// Where the car was, seconds after its lap began.
struct GhostPose {
  float seconds = 0.0f;
  engine::Vec3 position{0.0f};
  engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Writes the lap next to `file` first and renames it over, so a crash leaves the old ghost or the
// new one, never half of one. False when it cannot be written.
bool SaveGhostLap(const std::filesystem::path& file, const std::vector<GhostPose>& lap);
// The lap in the file; nothing, with `problem` set, when it is missing or damaged.
std::optional<std::vector<GhostPose>> LoadGhostLap(const std::filesystem::path& file,
                                                   std::string& problem);
// The pose `seconds` into the lap, between the two recorded poses around it.
GhostPose GhostPoseAt(const std::vector<GhostPose>& lap, float seconds);

// The ghost's object, file and laps for one race.
struct LapGhost {
  bool bound = false;
  engine::Object* ghostCar = nullptr;
  std::filesystem::path file;         // empty: the track has no tag, so no ghost
  std::vector<GhostPose> recording;   // the lap being driven, since the lap clock's restart
  std::vector<GhostPose> best;        // the lap the ghost drives; empty: no ghost
  bool leader = false;                // `best` is an online leader's race, not our best lap
  common::Ticks lastActTimeLong = 0;  // the last timed lap seen
  float lastLapSeconds = 0.0f;
};

// Every frame after the opening: records the car's pose on the lap clock; when a lap becomes the
// track's best, writes it; once the race clock runs, the ghost drives the best lap from its start,
// lap after lap. An online race with an online leader's ghost beside the store
// (common::LeaderGhostFile) drives that race instead. The ghost has no collider and reads no input.
void RunLapGhost(RaceState& state, RaceContext& context);

}  // namespace race
