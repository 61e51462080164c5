// The replays of online races: their upload after the write they prove, and the reads of the
// races that were verified by driving them again.
#pragma once

#include <string>
#include <vector>

#include "score_requests.h"
#include "score_store.h"

namespace scoreserver {

// POST ?Stato=Replay&OnTrack=&Time=&User=&DeviceId= with the replay as its body: 200
// "ReplayQueued", or a 4xx "ReplayRefused=CODE" (too-large, malformed, unknown-content,
// over-budget, no-write, busy), the reason in `note`. A replay is read (the game's own reader)
// but not run here: it must be of the write's track, an online race of one lap at the track's
// limit, on the content version this server holds, and of a write on record.
Answered AnswerReplayUpload(const QueryParams& params, const std::string& body, ScoreStore& store,
                            const ServerRules& rules);

// GET ?Stato=Verified&Track=: one "USER<TAB>TIME" line per verified name, fastest first.
Answered VerifiedBoard(const QueryParams& params, ScoreStore& store, std::string& storeError);
// GET ?Stato=ReplayOf&Track=&User=: the replay of the name's fastest verified race, or 404
// "NoReplay".
Answered ReplayOf(const QueryParams& params, ScoreStore& store, std::string& storeError);

// The content version of every online track's scene in `contentDirs` (searched in order); the
// tracks not found there are named in `missing`.
std::map<std::string, std::string> OnlineTrackDigests(const std::vector<std::string>& contentDirs,
                                                      std::vector<std::string>& missing);

}  // namespace scoreserver
