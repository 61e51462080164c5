// MenuEngine: reads the career stage, writes its race, dresses the car and turns it on its stand.
#include "career/menu_engine.h"

#include <cstdint>
#include <limits>

#include "career/scene_moves.h"
#include "career/stage_car.h"
#include "career/stage_table.h"
#include "common/menu_music.h"
#include "common/scene_lookup.h"
#include "common/scene_names.h"
#include "common/store_keys.h"
#include "common/stored_values.h"

namespace career {

MenuEngine::MenuEngine() {
  Publish("GotoNextRace", &MenuEngine::GotoNextRace);
  Publish("GotoOptions", &MenuEngine::GotoOptions);
  Publish("GotoNetWarsIntro", &MenuEngine::GotoNetWarsIntro);
  Publish("Quit", &MenuEngine::Quit);
}

void MenuEngine::Start() {
  common::PlayMenuMusic(GetPlatform());
  yellowColour = MaterialParam("ColYellow");
  grayColour = MaterialParam("ColGray");
  yellowSkin = MaterialParam("SkinYellow");
  graySkin = MaterialParam("SkinGray");
  specialSkinBody = MaterialParam("SkinMartPanda");
  specialSkinBodyKit = MaterialParam("SkinMartBodyKit");
  specialSkinSpoiler = MaterialParam("SkinMartSpoiler");
  rewardPicture0 = Param("Rwd0");
  rewardPicture1 = Param("Rwd1");
  rewardPicture2 = Param("Rwd2");
  rewardPicture3 = Param("Rwd3");
  rewardPicture4 = Param("Rwd4");

  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  // Whatever came before, the next race from here is a career race.
  prefs.SetInt(common::keys::kOnlineRace, 0);
  carObject = common::FindShown(CurrentScene(), ClassName(), "supercar");
  // An unknown stage (a negative one included) is the menu's own case; a text is logged.
  careerStage = common::ReadStoredInt(prefs, common::keys::kCareerStage,
                                      std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max(), ClassName());
  // The closing text stays in the scene but is not drawn (stage 10 turns it on again).
  if (engine::Widget* fine = FindWidget(CurrentScene(), ClassName(), "TextFine")) {
    fine->SetDrawn(false);
  }
  const std::optional<StageRow> row = FindStage(careerStage);
  if (row) WriteStage(*row);  // an unknown stage writes nothing, leaves picture and captions
  Paint();
  ShowTexts(row);
  setupLevel = prefs.GetInt(common::keys::kSetupLevel);
  FitParts();
}

void MenuEngine::WriteStage(const StageRow& row) {
  const engine::Scene& scene = CurrentScene();
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  if (careerStage == kClosingStage) {
    if (engine::Widget* fine = FindWidget(scene, ClassName(), "TextFine")) fine->SetDrawn(true);
  }
  prefs.SetInt(common::keys::kSetupLevel, row.setupLevel);
  prefs.SetInt(common::keys::kTotalLaps, row.totLap);
  if (careerStage == kClosingStage) {
    // The career starts again, with the closing stage's own limit and colour.
    prefs.SetInt(common::keys::kCareerStage, 0);
    careerStage = 0;
  }
  prefs.SetString(common::keys::kRaceCountry, row.location);
  prefs.SetString(common::keys::kTimeLimit, row.timeLimit);
  prefs.SetString(common::keys::kBodyKitColour, row.colorBodykit);

  if (row.reward >= 0) {
    if (engine::Widget* picture = FindWidget(scene, ClassName(), "ImgReward")) {
      picture->picture = RewardPicture(row.reward);
    }
  } else {
    SetShown(scene, ClassName(), "ImgReward", false);
  }
  SetShown(scene, ClassName(), "ScrittaCentro", row.captions != Captions::Hidden);
  SetShown(scene, ClassName(), "ScrittaWelcome", row.captions == Captions::Welcome);
}

const std::string& MenuEngine::RewardPicture(int reward) const {
  const std::string* pictures[] = {&rewardPicture0, &rewardPicture1, &rewardPicture2,
                                   &rewardPicture3, &rewardPicture4};
  return *pictures[reward];
}

void MenuEngine::Paint() {
  PaintStageCar(
      CurrentScene(), ClassName(), careerStage,
      {yellowColour, yellowSkin, specialSkinBody, specialSkinBodyKit, specialSkinSpoiler});
}

void MenuEngine::ShowTexts(const std::optional<StageRow>& row) {
  const engine::Scene& scene = CurrentScene();
  auto set = [this, &scene](const char* name, const char* text) {
    if (engine::Widget* label = FindWidget(scene, ClassName(), name)) label->SetText(text);
  };
  set("TextHP", row ? row->hp : kUnknownText);
  set("TextGrip", row ? row->grip : kUnknownText);
  set("TextReward", row ? row->rewardText : kUnknownText);
}

void MenuEngine::FitParts() {
  FitStageParts(CurrentScene(), ClassName(), setupLevel);
}

void MenuEngine::Update() {
  // One degree per rendered frame, not scaled by the frame time.
  if (carObject != nullptr) carObject->RotateY(1.0f);
}

void MenuEngine::GotoNextRace() {
  const std::string location = GetPlatform().Prefs().GetString(common::keys::kRaceCountry);
  static const std::pair<const char*, const char*> kTargets[] = {
      {"ita", common::scenes::kTargetsItaly},
      {"spa", common::scenes::kTargetsSpain},
      {"fra", common::scenes::kTargetsFrance},
      {"fin", common::scenes::kTargetsFinland}};
  for (const auto& [place, screen] : kTargets) {
    if (location == place) GoTo(GetPlatform(), screen);
  }
}

void MenuEngine::GotoOptions() {
  GoTo(GetPlatform(), common::scenes::kOptions);
}

void MenuEngine::GotoNetWarsIntro() {
  GoTo(GetPlatform(), common::scenes::kOnlineIntro);
}

void MenuEngine::Quit() {
  GetPlatform().RequestQuit();
}

}  // namespace career
