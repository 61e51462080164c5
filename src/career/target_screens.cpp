// The target screens: they show what the menu or the leaderboard wrote and start the race.
#include "career/target_screens.h"

#include "career/scene_moves.h"
#include "common/duration_text.h"
#include "common/menu_music.h"
#include "common/store_keys.h"

namespace career {

TargetScreen::TargetScreen(const char* race) : race_(race) {
  Publish("GoToRace", &TargetScreen::GoToRace);
}

void TargetScreen::Start() {
  common::PlayMenuMusic(GetPlatform());
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const std::int32_t laps = prefs.GetInt(common::keys::kTotalLaps);
  const std::string limit = prefs.GetString(common::keys::kTimeLimit);
  // A limit that is not a Ticks text shows as no time rather than a made-up one.
  if (engine::Widget* time = FindWidget(CurrentScene(), ClassName(), "TextTime")) {
    time->SetText(common::LapClockTextOfTicks(limit));
  }
  if (engine::Widget* lapText = FindWidget(CurrentScene(), ClassName(), "TextLaps")) {
    lapText->SetText(std::to_string(laps));
  }
}

void TargetScreen::GoToRace() {
  GoTo(GetPlatform(), race_);
}

std::string TargetScreen::LapClockText(engine::Duration duration) {
  return common::LapClockText(duration);
}

}  // namespace career
