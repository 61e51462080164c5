// Keyboard and gamepad moves through a screen's controls: focus, press, back.
#pragma once

#include "engine/input_events.h"

namespace engine {

class Scene;
class UiEvents;

// A key press that moves the focus, presses the focused control or goes back. Tab and
// Shift+Tab always move the focus; the arrow keys and the pad's d-pad only on screens that ask
// for it (the arrows drive in a race). True when the key was used.
bool MenuKeyDown(KeyCode key, bool shift, UiEvents& ui, const Scene& scene);

}  // namespace engine
