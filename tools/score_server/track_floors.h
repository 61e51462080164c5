// The fastest time each track can honestly take: the server refuses anything faster.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace scoreserver {

// Floors in 100-nanosecond units by track identifier ("TrackITA").
using TrackFloors = std::map<std::string, std::int64_t>;

// Share of the fastest lap the lap estimate gives the best car (setup level 5) that a time must
// reach: a perfect human lap is a little slower than the estimate, a cheat's is far faster.
inline constexpr double kFloorShareOfEstimate = 0.6;

// A floor for every track description ("NAME.json" with its "tag": "Track" + tag) in `folder`.
// Descriptions that cannot be read are named in `problems` and skipped.
TrackFloors FloorsFromDescriptions(const std::filesystem::path& folder,
                                   std::vector<std::string>& problems);

// The floor of `track`, or 0 when it has none (the server does not start while an online track
// has none: see TracksWithoutFloor).
std::int64_t FloorOf(const TrackFloors& floors, const std::string& track);

// The online tracks that `floors` gives no floor.
std::vector<std::string> TracksWithoutFloor(const TrackFloors& floors);

}  // namespace scoreserver
