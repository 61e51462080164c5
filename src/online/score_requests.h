// The score server requests: the version query, the leaderboard read and the score write, each a
// routine that its owner starts and that leaves its outcome in one text field of the owner.
#pragma once

#include <string>

#include "engine/http.h"
#include "engine/routine.h"

namespace online {

// Client error texts: what a routine leaves when the request failed on the way (no connection,
// time-out, a reply body above the limit) or the server answered with status 400 or above.
inline constexpr const char* kVersionNetworkError = "Error99921: network error";
inline constexpr const char* kRankingNetworkError = "Error9991: network error";
inline constexpr const char* kSaveNetworkError = "Error9993: error when saving on network";

// The addresses as sent: the base address, then the query; every value is percent-encoded.
std::string VersionAddress(const std::string& base);
std::string RankingAddress(const std::string& base, const std::string& track);
std::string WriteAddress(const std::string& base, const std::string& track, const std::string& time,
                         const std::string& user, const std::string& deviceId);

// The owner keeps the routine (Script::StartRoutine) and outlives it, so the result field stays
// valid; a routine dropped with its scene never writes. An empty reply body is stored as
// kUnreadableReply, because an empty field means "nothing new" to the owner.

// Leaves the reply, or its error code when it holds one, in `StrVersion`.
engine::Routine GetVersion(engine::HttpClient& http, std::string base, std::string& StrVersion);
// Empties `StrRank`, then leaves the reply for `Track` (read now), or its error code, in it.
engine::Routine GetRanking(engine::HttpClient& http, std::string base, const std::string& Track,
                           std::string& StrRank);
// Empties `StrSave`, then leaves the whole reply, or kSaveNetworkError, in it.
engine::Routine SetRanking(engine::HttpClient& http, std::string base, std::string Tracciato,
                           std::string Tempo, std::string Utente, std::string DeviceId,
                           std::string& StrSave);

}  // namespace online
