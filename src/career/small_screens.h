// The router and the small screens: Welcome, NewCar, Evo, NetWarsIntro, CloseScreen, Credits, and
// the two car scripts CarScript and Controller.
#pragma once

#include "engine/object.h"
#include "engine/script.h"

namespace career {

// The router after every career race; the welcome screen while the career has not begun.
class Welcome : public engine::Script {
 public:
  Welcome();
  void Start() override;
  void GoToMenu();
};

// The reward screen after the first won race: the player's own stock car.
class NewCar : public engine::Script {
 public:
  NewCar();
  void Start() override;
  void GoToMenu();
};

// The reward screen after the second won race: racing wheels; leads on to the online mode.
class Evo : public engine::Script {
 public:
  Evo();
  void Start() override;
  void GoToMenu();
  void GoToNetWars();
};

// The online mode's introduction: its controls are scene data.
class NetWarsIntro : public engine::Script {};

// A close control any screen can carry.
class CloseScreen : public engine::Script {
 public:
  CloseScreen();
  void GotoMenu();
};

class Credits : public engine::Script {
 public:
  Credits();
  void ReturnBack();
  // Opens the game's page in the app store; its address is a setting.
  void OpenStorePage();
};

// Writes "DENTRo " to the log on every physics step of a trigger stay.
class CarScript : public engine::Script {
 public:
  void OnTriggerStay(engine::Object& other) override;
};

class Controller : public engine::Script {};

}  // namespace career
