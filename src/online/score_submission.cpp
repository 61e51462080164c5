// The score write at the end of a won online race, and the text its reply shows.
#include "online/score_submission.h"

#include "common/store_keys.h"
#include "online/score_replies.h"
#include "online/score_requests.h"

namespace online {

void OnlineScoreSubmission::Start(engine::Platform& platform, engine::Script& owner,
                                  race::RaceOnline& online, common::Ticks raceTime) {
  engine::PreferencesStore& prefs = platform.Prefs();
  const std::string deviceId = prefs.GetString(common::keys::kDeviceId);
  const std::string user = prefs.GetString(common::keys::kPlayerName);
  const std::string track = prefs.GetString(common::keys::kOnlineTrack);
  const std::string time = common::TicksText(raceTime);
  if (online.saveStatusText != nullptr) online.saveStatusText->SetText("Saving...");
  owner.StartRoutine(SetRanking(platform.Http(), platform.GetSettings().serverUrl, track, time,
                                user, deviceId, online.StrSave));
}

void OnlineScoreSubmission::ShowReply(race::RaceOnline& online) {
  if (online.StrSave.empty()) return;
  if (online.saveStatusText != nullptr)
    online.saveStatusText->SetText(WriteReplyText(online.StrSave));
  online.StrSave.clear();
}

std::unique_ptr<race::ScoreSubmission> MakeScoreSubmission() {
  return std::make_unique<OnlineScoreSubmission>();
}

}  // namespace online
