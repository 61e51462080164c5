// QuitPrompt: the main menu's "really quit?" panel, so that the back key cannot end the game by
// accident.
#pragma once

#include "engine/object.h"
#include "engine/script.h"

namespace career {

// Hangs on the panel object, which starts hidden; its own quit button calls MenuEngine.Quit.
// While it asks, the menu's buttons ("MenuButtons") are hidden: the focus stays on the panel.
class QuitPrompt : public engine::Script {
 public:
  QuitPrompt();
  void Start() override;
  void Ask();    // shows the panel, with the focus on staying
  void Close();  // hides it again

 private:
  engine::Object* menuButtons_ = nullptr;
};

}  // namespace career
