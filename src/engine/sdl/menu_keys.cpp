// Keyboard and gamepad moves through a screen's controls: focus, press, back.
#include "engine/sdl/menu_keys.h"

#include "engine/platform.h"

namespace engine::sdl {

namespace {
// Turns key presses and gamepad buttons into one small set of moves, which Apply carries out on
// the current scene through the platform's UiEvents. MenuKeyDown and MenuPadButton only choose the
// move, so both devices behave alike. Directional input counts only where the scene sets
// arrowKeyFocus, while Tab, press and back skip that test.
enum class Move { Previous, Next, Less, More, Press, Back, None };

// Left and right change a focused slider; elsewhere they move the focus like up and down.
void Apply(Move move, Platform& platform) {
  // Checked before CurrentScene is asked for, so input that comes without a scene is dropped here.
  if (!platform.HasScene() || move == Move::None) return;
  UiEvents& ui = platform.Ui();
  const Scene& scene = platform.CurrentScene();
  switch (move) {
    case Move::Previous:
      ui.MoveKeyFocus(scene, -1);
      break;
    case Move::Next:
      ui.MoveKeyFocus(scene, +1);
      break;
    case Move::Less:
      // The nudge is tried first and its result decides: only when it returns false does the focus
      // move instead, so a single press never does both.
      if (!ui.NudgeFocusedSlider(scene, -1)) ui.MoveKeyFocus(scene, -1);
      break;
    case Move::More:
      if (!ui.NudgeFocusedSlider(scene, +1)) ui.MoveKeyFocus(scene, +1);
      break;
    case Move::Press:
      ui.PressKeyFocus(scene);
      break;
    case Move::Back:
      ui.Back(scene);
      break;
    case Move::None:
      break;
  }
}

// The order matters: the scene is looked at only once there is one, and without one the answer is
// false.
bool ArrowsMoveFocus(Platform& platform) {
  return platform.HasScene() && platform.CurrentScene().arrowKeyFocus;
}
}  // namespace

// An arrow key on a screen that does not ask for it leaves the move at None, so the key is
// reported as unused and the caller can give it to something else.
bool MenuKeyDown(SDL_Keycode key, bool shift, Platform& platform) {
  Move move = Move::None;
  switch (key) {
    case SDLK_TAB:
      move = shift ? Move::Previous : Move::Next;
      break;
    case SDLK_UP:
      if (ArrowsMoveFocus(platform)) move = Move::Previous;
      break;
    case SDLK_DOWN:
      if (ArrowsMoveFocus(platform)) move = Move::Next;
      break;
    case SDLK_LEFT:
      if (ArrowsMoveFocus(platform)) move = Move::Less;
      break;
    case SDLK_RIGHT:
      if (ArrowsMoveFocus(platform)) move = Move::More;
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      move = Move::Press;
      break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // the phone's back button
      move = Move::Back;
      break;
    default:
      break;
  }
  Apply(move, platform);
  // Tells whether the key stood for a move, not whether anything changed: Escape returns true even
  // without a scene.
  return move != Move::None;
}

// Unlike MenuKeyDown it returns nothing, so a caller cannot learn whether the button was used.
void MenuPadButton(Uint8 button, Platform& platform) {
  const bool dpad =
      button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
      button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  // Only the d-pad is held back here; A and B go on to the switch on every screen.
  if (dpad && !ArrowsMoveFocus(platform)) return;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      Apply(Move::Previous, platform);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      Apply(Move::Next, platform);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      Apply(Move::Less, platform);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      Apply(Move::More, platform);
      break;
    case SDL_CONTROLLER_BUTTON_A:
      Apply(Move::Press, platform);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      Apply(Move::Back, platform);
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
