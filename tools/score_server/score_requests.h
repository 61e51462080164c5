// The score server's answers: the version query, the leaderboard read and the score write.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "score_store.h"
#include "track_floors.h"

namespace scoreserver {

// Query parameters as decoded from the request address (first value of a key counts).
using QueryParams = std::multimap<std::string, std::string>;

// What the server announces and enforces.
struct ServerRules {
  std::string version = "1.0";
  TrackFloors floors;                          // a write faster than its track's floor is refused
  std::chrono::milliseconds writeInterval{0};  // one write per device within it; 0: no limit
};

// What one request was answered, and why a failed database access failed (for the log).
struct Answered {
  std::string body;
  std::string storeError;
};

// Answers one request. Bad or missing parameters answer a text holding an "Error999" code:
//   Error9990 unknown operation, Error9994 unknown track, Error9995 bad time (not a positive
//   decimal count of 100 ns, or faster than the track's floor), Error9996 bad user name,
//   Error9997 bad device identifier, Error9998 database failure, Error9999 a second write of the
//   device within the write interval, or one closer to the device's previous write on the track
//   than the faster of the two times.
// (9991, 9992, 9993 and 99921 are the game's own client-side codes, so they are not used here.)
Answered Answer(const QueryParams& params, ScoreStore& store, const ServerRules& rules);

}  // namespace scoreserver
