// The three score server routines, told once for the family: build, send, wait, hand over.
#include "online/score_requests.h"

#include "online/score_replies.h"

namespace online {
namespace {

// Builds the score server's addresses, sends the requests as coroutines and reduces each HTTP
// result to one outcome. The public request functions compose an address and pass it to one of two
// shared coroutines, which wait for the client, convert the result through OutcomeOf and call the
// handler. OutcomeText is the later step that turns an outcome into text for a screen. Query
// escapes values only, so keys must be literals that are valid in a query as they stand.
std::string Query(const std::string& key, const std::string& value) {
  return key + "=" + engine::EscapeQueryValue(value);
}

// The address and handler are taken by value because the coroutine's frame must own them across
// the wait. The client is held by reference, so it has to outlive the routine.
engine::Routine Request(engine::HttpClient& http, std::string address,
                        common::OutcomeHandler done) {
  const engine::HttpResult result = co_await http.Get(std::move(address));
  // An empty handler is allowed: the request is still sent and its outcome dropped.
  if (done) done(OutcomeOf(result));
}

engine::Routine PostRequest(engine::HttpClient& http, std::string address, std::string body,
                            common::OutcomeHandler done) {
  // A named body: GCC 12 destroys a braced temporary inside a co_await operand twice.
  engine::HttpPostBody post{"text/plain", std::move(body)};
  const engine::HttpResult result = co_await http.Post(std::move(address), std::move(post));
  if (done) done(OutcomeOf(result));
}

// Shared by the score write and the replay upload, so both carry the same fields in the same order
// and differ only in the operation. The track goes under "OnTrack" here, while the reads send it
// as "Track". For example, track T1, time 754, user Ann and device d1 give
// Stato=Scrivi&OnTrack=T1&Time=754&User=Ann&DeviceId=d1.
std::string WriteQuery(const std::string& operation, const std::string& track,
                       const std::string& time, const std::string& user,
                       const std::string& deviceId) {
  return Query("Stato", operation) + "&" + Query("OnTrack", track) + "&" + Query("Time", time) +
         "&" + Query("User", user) + "&" + Query("DeviceId", deviceId);
}

}  // namespace

std::string VersionAddress(const std::string& base) {
  // The "?" is added here, as in the other address builders, so the base must come without a query
  // of its own.
  return base + "?" + Query("Stato", "Versione");
}

std::string RankingAddress(const std::string& base, const std::string& track) {
  return base + "?" + Query("Stato", "Leggi") + "&" + Query("Track", track);
}

std::string WriteAddress(const std::string& base, const std::string& track, const std::string& time,
                         const std::string& user, const std::string& deviceId) {
  return base + "?" + WriteQuery("Scrivi", track, time, user, deviceId);
}

std::string VerifiedAddress(const std::string& base, const std::string& track) {
  return base + "?" + Query("Stato", "Verified") + "&" + Query("Track", track);
}

// Names the race by track and user alone; no time is sent.
std::string ReplayOfAddress(const std::string& base, const std::string& track,
                            const std::string& user) {
  return base + "?" + Query("Stato", "ReplayOf") + "&" + Query("Track", track) + "&" +
         Query("User", user);
}

std::string ReplayAddress(const std::string& base, const std::string& track,
                          const std::string& time, const std::string& user,
                          const std::string& deviceId) {
  return base + "?" + WriteQuery("Replay", track, time, user, deviceId);
}

common::RequestOutcome OutcomeOf(const engine::HttpResult& result) {
  using Kind = common::RequestOutcome::Kind;
  switch (result.outcome) {
    case engine::HttpResult::Outcome::Body:
      // The status is kept even though the body is empty, so a caller can still see what the
      // server answered.
      if (result.body.empty()) return {Kind::UnreadableReply, {}, result.status};
      return {Kind::Reply, result.body, result.status};
    case engine::HttpResult::Outcome::HttpStatus:
      // The body stays with the outcome, which lets a caller read a refusal's reason from it,
      // although OutcomeText does not show it.
      return {Kind::HttpStatus, result.body, result.status};
    case engine::HttpResult::Outcome::TransportFailure:
      break;
  }
  // Status 0 marks that no HTTP answer is being reported.
  return {Kind::NetworkError, {}, 0};
}

std::string OutcomeText(const common::RequestOutcome& outcome, const char* networkError) {
  switch (outcome.kind) {
    case common::RequestOutcome::Kind::Reply:
      // The body is returned as received, so it may itself hold the server's error marker; IsError
      // tells the two apart.
      return outcome.body;
    case common::RequestOutcome::Kind::UnreadableReply:
      return kUnreadableReply;
    case common::RequestOutcome::Kind::NetworkError:
    case common::RequestOutcome::Kind::HttpStatus:
      break;
  }
  // Becomes a std::string here, so the caller's pointer must not be null.
  return networkError;
}

// Not a coroutine itself: the address is built before this returns, so the base string need not
// outlive the call. The same holds for the string references of the request functions below.
engine::Routine GetVersion(engine::HttpClient& http, const std::string& base,
                           common::OutcomeHandler done) {
  return Request(http, VersionAddress(base), std::move(done));
}

engine::Routine GetRanking(engine::HttpClient& http, const std::string& base,
                           const std::string& track, common::OutcomeHandler done) {
  return Request(http, RankingAddress(base, track), std::move(done));
}

engine::Routine SetRanking(engine::HttpClient& http, const std::string& base,
                           const std::string& track, const std::string& time,
                           const std::string& user, const std::string& deviceId,
                           common::OutcomeHandler done) {
  return Request(http, WriteAddress(base, track, time, user, deviceId), std::move(done));
}

engine::Routine GetVerified(engine::HttpClient& http, const std::string& base,
                            const std::string& track, common::OutcomeHandler done) {
  return Request(http, VerifiedAddress(base, track), std::move(done));
}

engine::Routine GetReplayOf(engine::HttpClient& http, const std::string& base,
                            const std::string& track, const std::string& user,
                            common::OutcomeHandler done) {
  return Request(http, ReplayOfAddress(base, track, user), std::move(done));
}

// The replay text is taken by value and moved down into the POST body, so a caller that moves it
// in avoids copying a long text. The score values travel in the address, not in the body.
engine::Routine SendReplay(engine::HttpClient& http, const std::string& base,
                           const std::string& track, const std::string& time,
                           const std::string& user, const std::string& deviceId,
                           std::string replayText, common::OutcomeHandler done) {
  return PostRequest(http, ReplayAddress(base, track, time, user, deviceId), std::move(replayText),
                     std::move(done));
}

}  // namespace online
