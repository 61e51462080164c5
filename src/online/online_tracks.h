// The tracks of the online mode and the time limit of each: a won online race ends below its
// track's limit, so the score server refuses any time at or above it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace online {

struct OnlineTrackLimit {
  std::string_view id;     // "TrackITA"
  std::int64_t timeLimit;  // Ticks (100 ns) for the whole one-lap race
};

inline constexpr std::array<OnlineTrackLimit, 4> kOnlineTrackLimits = {{
    {"TrackITA", 250'000'000},  // 25 s
    {"TrackSPA", 600'000'000},  // 60 s
    {"TrackFRA", 800'000'000},  // 80 s
    {"TrackFIN", 700'000'000},  // 70 s
}};

// The limit of `id`, or 0 when it is not an online track.
constexpr std::int64_t OnlineTimeLimit(std::string_view id) {
  for (const OnlineTrackLimit& track : kOnlineTrackLimits) {
    if (track.id == id) return track.timeLimit;
  }
  return 0;
}

}  // namespace online
