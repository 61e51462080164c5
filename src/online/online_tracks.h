// The tracks of the online mode and the time limit of each: a won online race ends below its
// track's limit, so the score server refuses any time at or above it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/scene_names.h"

namespace online {

struct OnlineTrackLimit {
  std::string_view id;     // "TrackITA"
  std::int64_t timeLimit;  // Ticks (100 ns) for the whole one-lap race
  std::string_view scene;  // the race's scene, as a replay names it
};

inline constexpr std::array<OnlineTrackLimit, 4> kOnlineTrackLimits = {{
    {"TrackITA", 250'000'000, common::scenes::kItaly},    // 25 s
    {"TrackSPA", 600'000'000, common::scenes::kSpain},    // 60 s
    {"TrackFRA", 800'000'000, common::scenes::kFrance},   // 80 s
    {"TrackFIN", 700'000'000, common::scenes::kFinland},  // 70 s
}};

// The limit of `id`, or 0 when it is not an online track.
constexpr std::int64_t OnlineTimeLimit(std::string_view id) {
  for (const OnlineTrackLimit& track : kOnlineTrackLimits) {
    if (track.id == id) return track.timeLimit;
  }
  return 0;
}

// The scene of `id`, or empty when it is not an online track.
constexpr std::string_view OnlineTrackScene(std::string_view id) {
  for (const OnlineTrackLimit& track : kOnlineTrackLimits) {
    if (track.id == id) return track.scene;
  }
  return {};
}

}  // namespace online
