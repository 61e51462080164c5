// Keyboard and gamepad moves through a screen's controls: focus, press, back.
#pragma once

#include <SDL.h>

namespace engine {
class Platform;
}  // namespace engine

namespace engine::sdl {

// A key press that moves the focus, presses the focused control or goes back. Tab and
// Shift+Tab always move the focus; the arrow keys only on screens that ask for it (the arrows
// drive in a race). True when the key was used.
bool MenuKeyDown(SDL_Keycode key, bool shift, Platform& platform);

// A gamepad button: the d-pad moves the focus (where the arrows do), A presses, B goes back.
void MenuPadButton(Uint8 button, Platform& platform);

}  // namespace engine::sdl
