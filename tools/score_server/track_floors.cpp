// Track floors from the track descriptions' lap estimates.
#include "track_floors.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "lap_estimate.h"
#include "online/online_tracks.h"
#include "track_description.h"

namespace scoreserver {

namespace {
constexpr int kBestCarSetupLevel = 5;
// One tick is 100 nanoseconds, so a second has ten million.
constexpr double kTicksPerSecond = 1e7;
}  // namespace

TrackFloors FloorsFromDescriptions(const std::filesystem::path& folder,
                                   std::vector<std::string>& problems) {
  TrackFloors floors;
  // With an error code the iterator does not throw when the folder cannot be opened: the loop runs
  // zero times and the folder is reported after it.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".json") continue;
    // The try sits inside the loop, so a description that fails to parse or to give an estimate
    // costs only its own floor.
    try {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const auto description = trackbuild::ParseTrackDescription(nlohmann::json::parse(text.str()));
      const auto line = trackbuild::CheckedCentreLine(description);
      const auto estimate = trackbuild::EstimateLap(line, description.start, description.finish,
                                                    trackbuild::SetupLevel(kBestCarSetupLevel));
      // The faster of the two laps sets the floor, so that neither kind is held to the other's
      // slower estimate.
      const double fastest = std::min(estimate.firstLap, estimate.flyingLap);
      // An estimate of 80 s gives 80 * 0.6 * 1e7 = 480,000,000 ticks, a floor of 48 s.
      floors["Track" + description.tag] =
          static_cast<std::int64_t>(fastest * kFloorShareOfEstimate * kTicksPerSecond);
    } catch (const std::exception& e) {
      problems.push_back(entry.path().string() + ": " + e.what());
    }
  }
  if (error) problems.push_back(folder.string() + ": " + error.message());
  return floors;
}

// Uses find because the map is const and a lookup must not add an entry.
std::int64_t FloorOf(const TrackFloors& floors, const std::string& track) {
  const auto it = floors.find(track);
  return it == floors.end() ? 0 : it->second;
}

std::vector<std::string> TracksWithoutFloor(const TrackFloors& floors) {
  std::vector<std::string> missing;
  for (const online::OnlineTrackLimit& track : online::kOnlineTrackLimits) {
    const std::string id(track.id);
    // A floor of 0 or less counts as missing, since it would refuse no real time.
    if (FloorOf(floors, id) <= 0) missing.push_back(id);
  }
  return missing;
}

}  // namespace scoreserver
