// IntroLap: scene start and frame step of the intro.
#include "race/intro_lap.h"

#include "common/scene_names.h"
#include "common/store_keys.h"
#include "race/intro_drive.h"
#include "race/labels.h"
#include "race/lap_timing.h"
#include "race/race_frame.h"
#include "race/scene_start.h"
#include "race/track_race_stages.h"

namespace race {

namespace {

// From this long after the scene start the intro leaves for the main menu whatever happens.
constexpr std::int64_t kIntroLimitMs = 9001;

// The intro is a demo the player watches: no race HUD and no pedals, only the lap's running time
// ("TotTime" on its panel) under the builder's caption, until the device time takes its place.
// Hidden once bound, so the lap still writes them.
void ShowAsCalibrationLap(engine::Scene& scene) {
  for (const char* name :
       {"HudPanelLap", "TextLap", "LapTime", "TempoPrev", "TempoBest", "LapCaption", "LimitCaption",
        "LimitTime", "RaceCaption", "HudPanelSpeed", "speedo", "ButtonAcc", "ButtonFre"}) {
    if (engine::Object* object = scene.FindIncludingHidden(name)) object->SetShown(false);
  }
}

}  // namespace

IntroLap::IntroLap(VersionRequest askVersion)
    : RaceController(kIntroLapSettings), askVersion_(askVersion), introClock_(IdleClock()) {
  driver_ = DriveByGuidanceAlone;  // the intro's lap drives itself; the player cannot
  Publish("Skip", &IntroLap::Skip);
  Publish("GotoMenu", &IntroLap::GotoMenu);
}

void IntroLap::Start() {
  PrepareRecords();
  introClock_ = engine::Stopwatch(GetPlatform().GetClock());
  RaceContext context = Context();
  UseFixedSensitivity(state_.setup, Settings());
  StartCheckpointClocks(state_.timing, state_.sounds);
  if (askVersion_ != nullptr) {
    StartRoutine(askVersion_(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl,
                             [this](const common::RequestOutcome& outcome) {
                               versionOutcome_ = outcome.kind;
                               CompareVersion(outcome);
                             }));
  }
  BindCar(state_, context);
  state_.hud.logoPicture = BindObject(context, "ImageLogo");
  if (state_.hud.logoPicture != nullptr) state_.hud.logoPicture->SetShown(false);
  const std::string& targetName = Param("target");
  target_ = targetName.empty() ? nullptr : BindObject(context, targetName);
  UseIntroRace(state_);
  BuildCar(state_, context);
  // The pedal buttons are bound but nothing listens to them: the player cannot drive.
  BindPedalButtons(state_.pedals, context);
  BindHud(state_, context);
  ShowAsCalibrationLap(CurrentScene());
  for (const char* name : {"HudPanelTime", "TotTime"}) {
    if (engine::Object* object = CurrentScene().FindIncludingHidden(name)) {
      runningTime_.push_back(object);
    }
  }
  introClock_.Start();
  StartLapClock(state_.timing, context);
}

void IntroLap::Update() {
  if (introClock_.ElapsedMilliseconds() >= kIntroLimitMs) {
    GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
  }
  RaceContext context = Context();
  const bool blockedAhead =
      ReactToTrack(AsDemoLap(SenseTrack(state_, context)), state_, context, CrossIntroFinish);
  if (state_.timing.ended) {
    for (engine::Object* object : runningTime_) object->SetShown(false);
  }
  if (state_.timing.ended && RouteAfterIntro(context)) return;
  ShowRunningTimes(state_.timing, state_.hud, Settings());
  RunDemoCar(state_, context, blockedAhead, target_);
}

void IntroLap::Skip() {
  GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
}

void IntroLap::CompareVersion(const common::RequestOutcome& outcome) {
  if (!outcome.IsReply() || outcome.body.starts_with("Error")) return;
  if (AnnouncesNewerVersion(GetPlatform().GetDevice().VersionText(), outcome.body)) {
    ShowText(state_.hud.resultsText, "New UPDATE available!");
    state_.timing.endClock.Start();
    state_.timing.ended = true;
    updateAnnounced_ = true;
  }
}

bool IntroLap::RouteAfterIntro(RaceContext& context) {
  if (!(SecondsSinceEnd(state_.timing) > Settings().welcomeAfterSeconds)) return false;
  if (updateAnnounced_) {
    context.platform.RequestSceneLoad(common::scenes::kUpdateNotice);
    return true;
  }
  context.platform.RequestSceneLoad(context.platform.Prefs().GetInt(common::keys::kCareerStage) < 1
                                        ? common::scenes::kWelcome
                                        : common::scenes::kMainMenu);
  return false;
}

}  // namespace race
