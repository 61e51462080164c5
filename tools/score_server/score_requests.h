// The score server's answers: the version query, the leaderboard read and the score write.
#pragma once

#include <map>
#include <string>

#include "score_store.h"

namespace scoreserver {

// Query parameters as decoded from the request address (first value of a key counts).
using QueryParams = std::multimap<std::string, std::string>;

// Answers one request. Bad or missing parameters answer a text holding an "Error999" code:
//   Error9990 unknown operation, Error9994 unknown track, Error9995 bad time,
//   Error9996 bad user name, Error9997 bad device identifier, Error9998 database failure.
// (9991, 9993 and 99921 are the game's own client-side codes, so they are not used here.)
std::string Answer(const QueryParams& params, ScoreStore& store, const std::string& version);

}  // namespace scoreserver
