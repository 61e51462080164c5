// The input events backends report, in the engine's own terms, queued until the frame's start.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/math.h"

namespace engine {

// The keys the game reads, whatever device they come from. The arrows are held for driving and
// move the focus in menus that ask for it; the pad's buttons only move through menus.
enum class KeyCode {
  Up,
  Down,
  Left,
  Right,
  Tab,
  Enter,
  Escape,
  PhoneBack,
  Backspace,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  PadA,
  PadB,
};

struct KeyEvent {
  KeyCode code = KeyCode::Enter;
  bool down = true;    // false: released
  bool shift = false;  // a Shift key was held with it (Shift+Tab)
};

// Characters typed, for the focused text input.
struct TextEvent {
  std::string text;
};

enum class PointerPhase { Down, Move, Up, Gone };

// The mouse (pointer 0) or one finger; Gone: a finger lifted, or the mouse left the window.
struct PointerInput {
  int pointer = 0;
  PointerPhase phase = PointerPhase::Move;
  Vec2 position{0.0f};  // in screen pixels
};

// A named axis set directly: a gamepad's stick.
struct AxisEvent {
  std::string name;
  float value = 0.0f;
};

// The accelerometer, in units of g along the screen's axes.
struct TiltEvent {
  Vec3 acceleration{0.0f};
};

// The window lost or regained the focus, or the app went to or came back from the background.
struct FocusEvent {
  bool gained = false;
};

// The window was closed, or the system ends the app.
struct QuitEvent {};

using InputEvent =
    std::variant<KeyEvent, TextEvent, PointerInput, AxisEvent, TiltEvent, FocusEvent, QuitEvent>;
using InputQueue = std::vector<InputEvent>;

}  // namespace engine
