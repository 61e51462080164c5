// Keyboard and gamepad moves through a screen's controls: focus, press, back.
#include "engine/menu_keys.h"

#include "engine/scene.h"
#include "engine/ui_events.h"

namespace engine {

namespace {
// A key press becomes a move through the current screen's controls in two steps: MoveOf picks the
// move from the key, Shift and the scene's arrowKeyFocus, and Apply carries it out through
// UiEvents. A key without a move ends as None, which changes nothing.
enum class Move { Previous, Next, Less, More, Press, Back, None };

// Left and right change a focused slider; elsewhere they move the focus like up and down.
void Apply(Move move, UiEvents& ui, const Scene& scene) {
  switch (move) {
    case Move::Previous:
      ui.MoveKeyFocus(scene, -1);
      break;
    case Move::Next:
      ui.MoveKeyFocus(scene, +1);
      break;
    case Move::Less:
      // The slider is tried first and the focus moves only when the nudge reports false, so one
      // press never does both.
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

Move MoveOf(KeyCode key, bool shift, bool arrowsMoveFocus) {
  // With arrowsMoveFocus false the arrows and pad directions become None, while Tab, Enter and the
  // back keys skip this filter.
  const auto arrow = [arrowsMoveFocus](Move move) { return arrowsMoveFocus ? move : Move::None; };
  switch (key) {
    case KeyCode::Tab:
      return shift ? Move::Previous : Move::Next;
    case KeyCode::Up:
    case KeyCode::PadUp:
      return arrow(Move::Previous);
    case KeyCode::Down:
    case KeyCode::PadDown:
      return arrow(Move::Next);
    case KeyCode::Left:
    case KeyCode::PadLeft:
      return arrow(Move::Less);
    case KeyCode::Right:
    case KeyCode::PadRight:
      return arrow(Move::More);
    case KeyCode::Enter:
    case KeyCode::PadA:
      return Move::Press;
    case KeyCode::Escape:
    case KeyCode::PhoneBack:
    case KeyCode::PadB:
      return Move::Back;
    case KeyCode::Backspace:
      return Move::None;
  }
  return Move::None;
}
}  // namespace

bool MenuKeyDown(KeyCode key, bool shift, UiEvents& ui, const Scene& scene) {
  const Move move = MoveOf(key, shift, scene.arrowKeyFocus);
  Apply(move, ui, scene);
  // True means the key stands for a move, even if the focus had nowhere to go.
  return move != Move::None;
}

}  // namespace engine
