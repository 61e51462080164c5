// The main menu's quit confirmation panel.
#include "career/quit_prompt.h"

#include "career/scene_moves.h"
#include "common/scene_lookup.h"
#include "engine/platform.h"

namespace career {

namespace {
void FocusOn(engine::Platform& platform, const engine::Scene& scene, const char* name) {
  if (engine::Widget* widget = FindWidget(scene, "QuitPrompt", name)) {
    platform.Ui().SetKeyFocus(widget);
  }
}
}  // namespace

QuitPrompt::QuitPrompt() {
  Publish("Ask", &QuitPrompt::Ask);
  Publish("Close", &QuitPrompt::Close);
}

void QuitPrompt::Start() {
  menuButtons_ = common::FindShown(CurrentScene(), ClassName(), "MenuButtons");
  Self().SetShown(false);
}

void QuitPrompt::Ask() {
  if (menuButtons_ != nullptr) menuButtons_->SetShown(false);
  Self().SetShown(true);
  // The safe answer takes the focus: Enter right after the back key keeps the game running.
  FocusOn(GetPlatform(), CurrentScene(), "ButtonStay");
}

void QuitPrompt::Close() {
  Self().SetShown(false);
  if (menuButtons_ != nullptr) menuButtons_->SetShown(true);
  FocusOn(GetPlatform(), CurrentScene(), "ButtonQuit");
}

}  // namespace career
