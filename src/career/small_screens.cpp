// The router and the small screens.
#include "career/small_screens.h"

#include "career/scene_moves.h"
#include "engine/log.h"

namespace career {

Welcome::Welcome() {
  Publish("GoToMenu", &Welcome::GoToMenu);
}

// Routes before the first frame: a load requested while a scene starts replaces it at once.
void Welcome::Start() {
  const std::int32_t game = GetPlatform().Prefs().GetInt("Game");
  if (game == 0) return;  // a new career: this is the welcome screen
  if (game == 1) {
    GoTo(GetPlatform(), "NewCar");
  } else if (game == 2) {
    GoTo(GetPlatform(), "Evo");
  } else {
    GoTo(GetPlatform(), "MainMenu");
  }
}

void Welcome::GoToMenu() {
  GoTo(GetPlatform(), "MainMenu");
}

NewCar::NewCar() {
  Publish("GoToMenu", &NewCar::GoToMenu);
}

void NewCar::GoToMenu() {
  GoTo(GetPlatform(), "MainMenu");
}

Evo::Evo() {
  Publish("GoToMenu", &Evo::GoToMenu);
  Publish("GoToNetWars", &Evo::GoToNetWars);
}

void Evo::GoToMenu() {
  GoTo(GetPlatform(), "MainMenu");
}

void Evo::GoToNetWars() {
  GoTo(GetPlatform(), "NetWars");
}

chiudi::chiudi() {
  Publish("GotoMenu", &chiudi::GotoMenu);
}

void chiudi::GotoMenu() {
  GoTo(GetPlatform(), "MainMenu");
}

Credits::Credits() {
  Publish("ReturnBack", &Credits::ReturnBack);
  Publish("Aggiorna", &Credits::Aggiorna);
}

void Credits::ReturnBack() {
  GoTo(GetPlatform(), "Options");
}

void Credits::Aggiorna() {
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
