// The score server requests: the version query, the leaderboard read, the score write and the
// replay that follows it, each a
// routine that its owner starts and that ends in one typed outcome handed to the owner.
#pragma once

#include <string>
#include <string_view>

#include "common/request_outcome.h"
#include "engine/http.h"
#include "engine/routine.h"

namespace online {

// Client error texts the screens show for a request that failed on the way (no connection,
// time-out, a reply body above the limit) or that the server answered with status 400 or above.
inline constexpr const char* kVersionNetworkError = "Error99921: network error";
inline constexpr const char* kRankingNetworkError = "Error9991: network error";
inline constexpr const char* kSaveNetworkError = "Error9993: error when saving on network";

// The addresses as sent: the base address, then the query; every value is percent-encoded.
std::string VersionAddress(const std::string& base);
std::string RankingAddress(const std::string& base, const std::string& track);
std::string WriteAddress(const std::string& base, const std::string& track, const std::string& time,
                         const std::string& user, const std::string& deviceId);

// The race's replay, sent after the write it proves (the same values), as the POST body.
std::string ReplayAddress(const std::string& base, const std::string& track,
                          const std::string& time, const std::string& user,
                          const std::string& deviceId);
// Our own reads of verified races: their board ("NAME<TAB>TICKS" lines) and one's replay.
std::string VerifiedAddress(const std::string& base, const std::string& track);
std::string ReplayOfAddress(const std::string& base, const std::string& track,
                            const std::string& user);
// The upload's reply: "ReplayQueued" (200), or "ReplayRefused=CODE" with a 4xx status.
inline constexpr std::string_view kReplayQueued = "ReplayQueued";

// What an HTTP result means to the game: an empty body is an unreadable reply.
common::RequestOutcome OutcomeOf(const engine::HttpResult& result);
// The text a screen reads an outcome as: the reply body, kUnreadableReply, or `networkError`
// for a failure on the way or an HTTP status.
std::string OutcomeText(const common::RequestOutcome& outcome, const char* networkError);

// The owner keeps the routine (Script::StartRoutine), so `done` runs on the main thread at most
// once, and never once the routine died with its owner's scene.
engine::Routine GetVersion(engine::HttpClient& http, const std::string& base,
                           common::OutcomeHandler done);
engine::Routine GetRanking(engine::HttpClient& http, const std::string& base,
                           const std::string& track, common::OutcomeHandler done);
engine::Routine SetRanking(engine::HttpClient& http, const std::string& base,
                           const std::string& track, const std::string& time,
                           const std::string& user, const std::string& deviceId,
                           common::OutcomeHandler done);
engine::Routine GetVerified(engine::HttpClient& http, const std::string& base,
                            const std::string& track, common::OutcomeHandler done);
engine::Routine GetReplayOf(engine::HttpClient& http, const std::string& base,
                            const std::string& track, const std::string& user,
                            common::OutcomeHandler done);
engine::Routine SendReplay(engine::HttpClient& http, const std::string& base,
                           const std::string& track, const std::string& time,
                           const std::string& user, const std::string& deviceId,
                           std::string replayText, common::OutcomeHandler done);

}  // namespace online
