// The score write at the end of a won online race, and the text its reply shows.
#include "online/score_submission.h"

#include "online/score_replies.h"
#include "online/score_requests.h"

namespace online {

void OnlineScoreSubmission::Start(engine::Platform& platform, engine::Script& owner,
                                  race::RaceOnline& online, common::Ticks raceTime) {
  engine::PreferencesStore& prefs = platform.Prefs();
  const std::string deviceId = prefs.GetString("DeviceId");
  const std::string user = prefs.GetString("PlayerNome");
  const std::string track = prefs.GetString("Track");
  const std::string time = common::TicksText(raceTime);
  if (online.NetSaveResults != nullptr) online.NetSaveResults->SetText("Saving...");
  owner.StartRoutine(SetRanking(platform.Http(), platform.GetSettings().serverUrl, track, time,
                                user, deviceId, online.StrSave));
}

void OnlineScoreSubmission::ShowReply(race::RaceOnline& online) {
  if (online.StrSave.empty()) return;
  if (online.NetSaveResults != nullptr)
    online.NetSaveResults->SetText(WriteReplyText(online.StrSave));
  online.StrSave.clear();
}

std::unique_ptr<race::ScoreSubmission> MakeScoreSubmission() {
  return std::make_unique<OnlineScoreSubmission>();
}

}  // namespace online
