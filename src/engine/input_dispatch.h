// Applies one input event to the platform: held keys, axes and tilt, pointers, menu moves, typing.
#pragma once

#include "engine/input_events.h"

namespace engine {

class Platform;

// At the frame's start, in the order the events came. A key event sets the held state the race
// reads, then moves through the menu or edits the focused text input: while typing, Enter submits
// the text, Backspace takes its last character off and Escape only stops typing.
void ApplyInputEvent(const InputEvent& event, Platform& platform);

}  // namespace engine
