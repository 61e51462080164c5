// The score write at the end of a won online race, the text its reply shows, and the replay that
// follows a saved write so that the server can drive the race again.
#include "online/score_submission.h"

#include "common/store_keys.h"
#include "engine/log.h"
#include "online/score_replies.h"
#include "online/score_requests.h"

namespace online {
namespace {

// What the player sees does not change with the replay's fate: a failure is only logged.
void LogReplayOutcome(const common::RequestOutcome& outcome) {
  if (outcome.IsReply() && outcome.body == kReplayQueued) return;
  std::string why = outcome.kind == common::RequestOutcome::Kind::NetworkError ? "network error"
                    : outcome.kind == common::RequestOutcome::Kind::UnreadableReply
                        ? "empty reply"
                        : "status " + std::to_string(outcome.status) + ": " + outcome.body;
  engine::Log("online: the server did not take the race's replay (" + why + ")");
}

}  // namespace

void OnlineScoreSubmission::Start(engine::Platform& platform, engine::Script& owner,
                                  race::RaceOnline& online, common::Ticks raceTime,
                                  const std::string& replayText) {
  engine::PreferencesStore& prefs = platform.Prefs();
  const std::string deviceId = prefs.GetString(common::keys::kDeviceId);
  const std::string user = prefs.GetString(common::keys::kPlayerName);
  const std::string track = prefs.GetString(common::keys::kOnlineTrack);
  const std::string time = common::TicksText(raceTime);
  const std::string base = platform.GetSettings().serverUrl;
  if (online.saveStatusText != nullptr) online.saveStatusText->SetText("Saving...");
  auto answered = [&platform, &owner, &online, &replayText, base, track, time, user,
                   deviceId](const common::RequestOutcome& outcome) {
    const std::string reply = OutcomeText(outcome, kSaveNetworkError);
    if (online.saveStatusText != nullptr) online.saveStatusText->SetText(WriteReplyText(reply));
    if (ReadWriteReply(reply) != WriteReply::Saved || replayText.empty()) return;
    owner.StartRoutine(SendReplay(platform.Http(), base, track, time, user, deviceId, replayText,
                                  LogReplayOutcome));
  };
  owner.StartRoutine(
      SetRanking(platform.Http(), base, track, time, user, deviceId, std::move(answered)));
}

std::unique_ptr<race::ScoreSubmission> MakeScoreSubmission() {
  return std::make_unique<OnlineScoreSubmission>();
}

}  // namespace online
