// The three score server routines, told once for the family: build, send, wait, store.
#include "online/score_requests.h"

#include "online/score_replies.h"

namespace online {
namespace {

// The reply body, or the routine's client error text for a failure on the way.
std::string Outcome(const engine::HttpResult& result, const char* clientError) {
  if (!result.Ok()) return clientError;
  return result.body.empty() ? std::string(kUnreadableReply) : result.body;
}

std::string Query(const std::string& key, const std::string& value) {
  return key + "=" + engine::EscapeQueryValue(value);
}

}  // namespace

std::string VersionAddress(const std::string& base) {
  return base + "?" + Query("Stato", "Versione");
}

std::string RankingAddress(const std::string& base, const std::string& track) {
  return base + "?" + Query("Stato", "Leggi") + "&" + Query("Track", track);
}

std::string WriteAddress(const std::string& base, const std::string& track, const std::string& time,
                         const std::string& user, const std::string& deviceId) {
  return base + "?" + Query("Stato", "Scrivi") + "&" + Query("OnTrack", track) + "&" +
         Query("Time", time) + "&" + Query("User", user) + "&" + Query("DeviceId", deviceId);
}

engine::Routine GetVersion(engine::HttpClient& http, std::string base, std::string& StrVersion) {
  const engine::HttpResult result = co_await http.Get(VersionAddress(base));
  StrVersion = ErrorCode(Outcome(result, kVersionNetworkError));
}

engine::Routine GetRanking(engine::HttpClient& http, std::string base, const std::string& Track,
                           std::string& StrRank) {
  StrRank.clear();
  const engine::HttpResult result = co_await http.Get(RankingAddress(base, Track));
  StrRank = ErrorCode(Outcome(result, kRankingNetworkError));
}

engine::Routine SetRanking(engine::HttpClient& http, std::string base, std::string Tracciato,
                           std::string Tempo, std::string Utente, std::string DeviceId,
                           std::string& StrSave) {
  StrSave.clear();
  const engine::HttpResult result =
      co_await http.Get(WriteAddress(base, Tracciato, Tempo, Utente, DeviceId));
  StrSave = Outcome(result, kSaveNetworkError);
}

}  // namespace online
