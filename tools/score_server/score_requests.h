// The score server's answers: the version query, the leaderboard read and the score write.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "address_write_limit.h"
#include "score_store.h"
#include "track_floors.h"

namespace scoreserver {

// Query parameters as decoded from the request address (first value of a key counts).
using QueryParams = std::multimap<std::string, std::string>;

// What the server takes of uploaded replays.
struct ReplayRules {
  bool taken = false;                          // replays are queued for a verifier
  std::map<std::string, std::string> digests;  // the content version of each track's scene
  int mostWaiting = 1024;                      // jobs waiting or running before "busy"
};

// What the server announces and enforces.
struct ServerRules {
  std::string version = "1.0";
  TrackFloors floors;                          // a write faster than its track's floor is refused
  std::chrono::milliseconds writeInterval{0};  // one write per device within it; 0: no limit
  bool verifiedOnly = false;                   // the board lists verified times only
  ReplayRules replays;
};

// Who sent a request, and the per-address write budget it draws on.
struct Sender {
  std::string address;
  AddressWriteLimit* writeLimit = nullptr;  // none: no per-address limit
};

// What one request was answered, and why a failed database access failed (for the log).
struct Answered {
  std::string body;
  bool refused = false;  // the body is a bare "Error999x: why" text (or plain text), not a page
  std::string storeError;
  int status = 200;
  std::string note;  // for the log: why a replay was refused
};

// Answers one request. Bad or missing parameters answer a plain "Error999x: why" text:
//   Error9990 unknown operation, Error9994 unknown track, Error9995 bad time (not a positive
//   decimal count of 100 ns, faster than the track's floor, or at or above the track's online
//   time limit), Error9996 bad user name (or one holding "error" in any case, which would read as
//   a refusal on every board), Error9997 bad device identifier, Error9998 database failure,
//   Error9999 a second write of the device within the write interval, one closer to the device's
//   previous write on the track than the faster of the two times, or one more write from the
//   sender's address than its budget allows.
// (9991, 9992, 9993 and 99921 are the game's own client-side codes, so they are not used here.)
// Also the reads of verified races: "Verified" (their board) and "ReplayOf" (one's replay).
Answered Answer(const QueryParams& params, const Sender& sender, ScoreStore& store,
                const ServerRules& rules);

// The read of one track's board: every time, or with `verifiedOnly` the verified ones.
bool ReadBoard(ScoreStore& store, const std::string& track, bool verifiedOnly,
               std::vector<ScoreRecord>& records, std::string& storeError);

// The query's score write, validated as a write is; nothing when a value is bad.
std::optional<ScoreWrite> WriteOfQuery(const QueryParams& params);

// Whether `track` is one of the online mode's tracks.
bool IsOnlineTrack(const std::string& track);

}  // namespace scoreserver
