// The router and the small screens.
#include "career/small_screens.h"

#include "career/scene_moves.h"
#include "career/stage_car.h"
#include "career/stage_table.h"
#include "common/menu_music.h"
#include "common/scene_names.h"
#include "common/store_keys.h"
#include "engine/log.h"

namespace career {

Welcome::Welcome() {
  Publish("GoToMenu", &Welcome::GoToMenu);
}

// Routes before the first frame: a load requested while a scene starts replaces it at once.
void Welcome::Start() {
  common::PlayMenuMusic(GetPlatform());
  const std::int32_t game = GetPlatform().Prefs().GetInt(common::keys::kCareerStage);
  if (game == 0) return;  // a new career: this is the welcome screen
  if (game == 1) {
    GoTo(GetPlatform(), common::scenes::kNewCar);
  } else if (game == 2) {
    GoTo(GetPlatform(), common::scenes::kCarUpgrade);
  } else {
    GoTo(GetPlatform(), common::scenes::kMainMenu);
  }
}

void Welcome::GoToMenu() {
  GoTo(GetPlatform(), common::scenes::kMainMenu);
}

namespace {

// The reward screens speak of a win as the scene has it; after a lost race (the route leads back
// to the screen of the last win) they say so, and speak of the car the player still has.
void TellALostRace(engine::Platform& platform, const engine::Scene& scene, const std::string& who,
                   const char* title, const char* body) {
  if (platform.Prefs().GetInt(common::keys::kLastRaceLost) != 1) return;
  if (engine::Widget* label = FindWidget(scene, who, "Title")) label->SetText(title);
  if (engine::Widget* label = FindWidget(scene, who, "Body")) label->SetText(body);
}

// The car the main menu shows next: the stage the store holds (won or lost, the menu shows that
// stage's row) with the row's setup level. Stages 1 and 2 keep the parts' own paint, as there.
void ShowNextMenuCar(engine::Platform& platform, const engine::Scene& scene,
                     const std::string& who) {
  const std::optional<StageRow> row =
      FindStage(platform.Prefs().GetInt(common::keys::kCareerStage));
  if (row) FitStageParts(scene, who, row->setupLevel);
}

}  // namespace

NewCar::NewCar() {
  Publish("GoToMenu", &NewCar::GoToMenu);
}

void NewCar::Start() {
  common::PlayMenuMusic(GetPlatform());
  ShowNextMenuCar(GetPlatform(), CurrentScene(), ClassName());
  TellALostRace(GetPlatform(), CurrentScene(), ClassName(), "Not this time",
                "No win this time. Your stock utility car is ready for another go.\n\n"
                "Win the two laps of Italy to fit racing wheels and more cylinders.");
}

void NewCar::GoToMenu() {
  GoTo(GetPlatform(), common::scenes::kMainMenu);
}

Evo::Evo() {
  Publish("GoToMenu", &Evo::GoToMenu);
  Publish("GoToNetWars", &Evo::GoToNetWars);
}

void Evo::Start() {
  common::PlayMenuMusic(GetPlatform());
  ShowNextMenuCar(GetPlatform(), CurrentScene(), ClassName());
  TellALostRace(GetPlatform(), CurrentScene(), ClassName(), "Not this time",
                "No win this time. Your car keeps its racing wheels and more "
                "cylinders.\n\nWin the lap of Spain for a wide body kit and a turbocharger. "
                "NetWars is open too.");
}

void Evo::GoToMenu() {
  GoTo(GetPlatform(), common::scenes::kMainMenu);
}

void Evo::GoToNetWars() {
  GoTo(GetPlatform(), common::scenes::kOnlineTracks);
}

CloseScreen::CloseScreen() {
  Publish("GotoMenu", &CloseScreen::GotoMenu);
}

void CloseScreen::GotoMenu() {
  GoTo(GetPlatform(), common::scenes::kMainMenu);
}

Credits::Credits() {
  Publish("ReturnBack", &Credits::ReturnBack);
  Publish("Aggiorna", &Credits::OpenStorePage);
}

void Credits::ReturnBack() {
  GoTo(GetPlatform(), common::scenes::kOptions);
}

void Credits::OpenStorePage() {
  const std::string& address = GetPlatform().GetSettings().storeUrl;
  if (address.empty()) {
    engine::Log("no store page address is set: nothing to open");
    return;
  }
  GetPlatform().GetDevice().OpenUrl(address);
}

void CarScript::OnTriggerStay(engine::Object& /*other*/) {
  engine::Log("DENTRo ");
}

}  // namespace career
