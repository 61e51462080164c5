// The score server's answers: the version query, the leaderboard read and the score write.
#pragma once

#include <map>
#include <string>

#include "score_store.h"
#include "track_floors.h"
#include "write_limit.h"

namespace scoreserver {

// Query parameters as decoded from the request address (first value of a key counts).
using QueryParams = std::multimap<std::string, std::string>;

// What the server announces and enforces.
struct ServerRules {
  std::string version = "1.0";
  TrackFloors floors;           // a write faster than its track's floor is refused
  WriteLimit* limit = nullptr;  // null: no per-device interval
};

// Answers one request. Bad or missing parameters answer a text holding an "Error999" code:
//   Error9990 unknown operation, Error9994 unknown track, Error9995 bad time (not a positive
//   decimal count of 100 ns, or faster than the track's floor), Error9996 bad user name,
//   Error9997 bad device identifier, Error9998 database failure, Error9999 a second write of the
//   device within the write interval.
// (9991, 9992, 9993 and 99921 are the game's own client-side codes, so they are not used here.)
std::string Answer(const QueryParams& params, ScoreStore& store, const ServerRules& rules);

}  // namespace scoreserver
