// Pointer, click, text and slider events for the widgets of the current scene.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/math.h"
#include "engine/widget.h"

namespace engine {

class Scene;

// Pointers are tracked one by one (the mouse and every finger), so a finger sliding from one
// button onto another exits the first and enters the second without lifting, and two fingers
// can hold two buttons. Buttons, sliders and text inputs take pointers; labels and images do not,
// but for a label given line taps (Widget::AddLineTap), which is told the line tapped.
class UiEvents {
 public:
  // A new scene: nothing is hovered or focused.
  void Reset();

  // Hit-tested pointers (window backend), positions in screen pixels. Pointer 0 is the mouse.
  void PointerMove(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize);
  void PointerDown(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize);
  void PointerUp(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize);
  void PointerGone(int pointer);  // a finger lifted, or the mouse left the window
  void ForgetPointers();          // every pointer gone at once (the window lost the focus)

  // Direct events on a named widget (scripted input, and the hit-tested paths above).
  void Enter(int pointer, Widget& widget);
  void Exit(int pointer, Widget& widget);
  void Click(Widget& widget);
  void TypeText(Widget& widget, std::string text);  // replaces a text input's text
  void Submit(Widget& widget);
  void SetSlider(Widget& widget, float value);

  // Called at every button press, before the button's own handlers (the press's tap sound).
  void OnButtonPress(std::function<void()> pressed) { buttonPressed_ = std::move(pressed); }

  // The text input that takes typed characters, or null.
  Widget* Focused() const { return focused_; }
  void SetFocused(Widget* widget) { focused_ = widget; }
  Widget* Hovered(int pointer) const;

  // Keyboard and gamepad focus: a visible focus that moves among the shown controls in scene
  // order, wrapping around. `step` +1 is the next control, -1 the previous; with no focus yet,
  // +1 takes the first control and -1 the last.
  Widget* KeyFocus() const { return keyFocus_; }
  void SetKeyFocus(Widget* widget) { keyFocus_ = widget; }
  void MoveKeyFocus(const Scene& scene, int step);
  // A scene that has just opened: its shown main control (`opensFocused`) takes the focus; with
  // none, the focus stays as it is.
  void FocusMainControl(const Scene& scene);
  // Enter or a gamepad's A: clicks a focused button, starts typing into a focused text input.
  void PressKeyFocus(const Scene& scene);
  // Left and right on a focused slider: a twentieth of its range. False when no slider has focus.
  bool NudgeFocusedSlider(const Scene& scene, int direction);
  // The back key: clicks the last shown control marked `back`. False when the scene has none.
  bool Back(const Scene& scene);

  // The topmost widget under `position` that takes pointers: the last shown one in scene order.
  static Widget* WidgetAt(const Scene& scene, Vec2 position, Vec2 screenSize);

 private:
  struct PointerState {
    Widget* hovered = nullptr;
    Widget* pressed = nullptr;
  };
  std::map<int, PointerState> pointers_;
  Widget* focused_ = nullptr;
  Widget* keyFocus_ = nullptr;
  std::function<void()> buttonPressed_;
};

}  // namespace engine
