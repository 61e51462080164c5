// Pointer tracking per pointer, clicks, text and sliders for the current scene's widgets.
#include "engine/ui_events.h"

#include <algorithm>
#include <vector>

#include "engine/scene.h"

namespace engine {

namespace {
// The controls that take pointers, and so the keyboard focus, on shown objects in scene order.
std::vector<Widget*> ShownControls(const Scene& scene);

bool TakesPointer(const Widget& widget) {
  return widget.Kind() == WidgetKind::Button || widget.Kind() == WidgetKind::Slider ||
         widget.Kind() == WidgetKind::TextInput;
}

// What a pointer can land on: the controls, and labels that take taps on their lines.
bool HitByPointer(const Widget& widget) {
  return TakesPointer(widget) || widget.TakesLineTaps();
}

// With a rect at x 100 and width 200, a pointer at x 150 gives t 0.25, so a range of 0 to 10
// yields 2.5. A drag past either end stays at that end's value, and a rect without width gives
// minValue.
float SliderValueAt(const Widget& widget, Vec2 position, Vec2 screenSize) {
  const Rect rect = PlaceOnScreen(widget.layout, screenSize);
  const float t = rect.width > 0 ? (position.x - rect.x) / rect.width : 0.0f;
  return widget.minValue + std::clamp(t, 0.0f, 1.0f) * (widget.maxValue - widget.minValue);
}
// An object counts as under itself, so a control that sits on the overlay object is kept too.
bool IsUnder(const Object* object, const Object* ancestor) {
  for (; object != nullptr; object = object->Parent()) {
    if (object == ancestor) return true;
  }
  return false;
}

// The last shown overlay in scene order, which is drawn over the others; null when none is shown.
const Object* ShownOverlay(const Scene& scene) {
  const Object* overlay = nullptr;
  for (Object* object : scene.Objects()) {
    if (object->HoldsFocus() && object->Shown()) overlay = object;
  }
  return overlay;
}

// While an overlay is shown, the keyboard reaches only the controls inside it. The list is built
// afresh for each key action, so it follows what is shown at that moment.
std::vector<Widget*> ShownControls(const Scene& scene) {
  const Object* overlay = ShownOverlay(scene);
  std::vector<Widget*> controls;
  for (Object* object : scene.Objects()) {
    Widget* widget = object->GetWidget();
    if (widget != nullptr && TakesPointer(*widget) && object->Shown() &&
        (overlay == nullptr || IsUnder(object, overlay))) {
      controls.push_back(widget);
    }
  }
  return controls;
}
}  // namespace

// Drops the state without firing exit events, unlike ForgetPointers. The state holds plain
// pointers to widgets, so it must not outlive them.
void UiEvents::Reset() {
  pointers_.clear();
  focused_ = nullptr;
  keyFocus_ = nullptr;
}

Widget* UiEvents::WidgetAt(const Scene& scene, Vec2 position, Vec2 screenSize) {
  Widget* found = nullptr;
  for (Object* object : scene.Objects()) {
    Widget* widget = object->GetWidget();
    if (widget == nullptr || !HitByPointer(*widget) || !object->Shown()) continue;
    // The search goes on after a hit, so where widgets overlap the later one in scene order wins.
    if (PlaceOnScreen(widget->layout, screenSize).Contains(position)) found = widget;
  }
  return found;
}

Widget* UiEvents::Hovered(int pointer) const {
  auto it = pointers_.find(pointer);
  return it != pointers_.end() ? it->second.hovered : nullptr;
}

void UiEvents::Enter(int pointer, Widget& widget) {
  PointerState& state = pointers_[pointer];
  if (state.hovered == &widget) return;
  if (state.hovered != nullptr) Exit(pointer, *state.hovered);
  // Looked up again instead of using the reference above: Exit has run the widget's exit event,
  // and a Reset from there would have erased the entry. The new widget is stored before its event
  // fires, so Hovered already answers with it inside the handler.
  pointers_[pointer].hovered = &widget;
  widget.FirePointerEnter({pointer, {}});
}

void UiEvents::Exit(int pointer, Widget& widget) {
  PointerState& state = pointers_[pointer];
  // Only the widget this pointer is on can be left, so a repeated exit fires nothing.
  if (state.hovered != &widget) return;
  state.hovered = nullptr;
  widget.FirePointerExit({pointer, {}});
}

void UiEvents::Click(Widget& widget) {
  if (widget.Kind() == WidgetKind::TextInput) focused_ = &widget;
  if (widget.Kind() == WidgetKind::Button && buttonPressed_) buttonPressed_();
  // Fired last, after the focus and the button callback are done, so nothing here touches the
  // widget once its handler has run.
  widget.FireClick();
}

void UiEvents::TypeText(Widget& widget, std::string text) {
  widget.SetText(std::move(text));
}

void UiEvents::Submit(Widget& widget) {
  widget.FireSubmit();
}

void UiEvents::SetSlider(Widget& widget, float value) {
  widget.SetValue(value);
}

void UiEvents::PointerMove(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize) {
  Widget* under = WidgetAt(scene, position, screenSize);
  PointerState& state = pointers_[pointer];
  if (state.hovered != under) {
    // Needed for a move onto empty space, where no Enter follows to do the exit.
    if (state.hovered != nullptr) Exit(pointer, *state.hovered);
    if (under != nullptr) Enter(pointer, *under);
  }
  Widget* pressed = pointers_[pointer].pressed;
  // A pressed slider follows its pointer even when that has slid off the widget, until the
  // release.
  if (pressed != nullptr && pressed->Kind() == WidgetKind::Slider) {
    SetSlider(*pressed, SliderValueAt(*pressed, position, screenSize));
  }
}

void UiEvents::PointerDown(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize) {
  // A touch may land with no move before it, so the move comes first to set what is hovered.
  PointerMove(pointer, position, scene, screenSize);
  Widget* under = pointers_[pointer].hovered;
  pointers_[pointer].pressed = under;
  if (under != nullptr && under->Kind() == WidgetKind::Slider) {
    SetSlider(*under, SliderValueAt(*under, position, screenSize));
  }
  // Pressing anywhere but on a text input ends typing; a text input takes the focus only at the
  // release, through Click.
  if (under == nullptr || under->Kind() != WidgetKind::TextInput) focused_ = nullptr;
}

void UiEvents::PointerUp(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize) {
  PointerMove(pointer, position, scene, screenSize);
  PointerState& state = pointers_[pointer];
  Widget* pressed = state.pressed;
  // Cleared before any handler runs, so the press is over whatever the handler does and state is
  // not needed afterwards.
  state.pressed = nullptr;
  // A click is a press and a release on the same control; on a label, a tap on the line there.
  if (pressed == nullptr || pressed != state.hovered) return;
  if (pressed->TakesLineTaps()) {
    // A tap on the label but beside its lines does nothing.
    if (const std::optional<std::size_t> line = LabelLineAt(*pressed, position, screenSize)) {
      pressed->FireLineTap(*line);
    }
    return;
  }
  Click(*pressed);
}

void UiEvents::PointerGone(int pointer) {
  auto it = pointers_.find(pointer);
  if (it == pointers_.end()) return;
  if (it->second.hovered != nullptr) Exit(pointer, *it->second.hovered);
  // The exit event fires while the entry still exists, as Exit looks it up. Erasing by key stays
  // valid even if the handler has already removed the entry. A press in progress is dropped
  // without a click.
  pointers_.erase(pointer);
}

void UiEvents::ForgetPointers() {
  while (!pointers_.empty()) PointerGone(pointers_.begin()->first);
}

void UiEvents::FocusMainControl(const Scene& scene) {
  // The first shown control marked opensFocused wins; with none, the key focus stays where it was.
  for (Widget* control : ShownControls(scene)) {
    if (control->opensFocused) {
      keyFocus_ = control;
      return;
    }
  }
}

void UiEvents::MoveKeyFocus(const Scene& scene, int step) {
  const std::vector<Widget*> controls = ShownControls(scene);
  if (controls.empty()) {
    keyFocus_ = nullptr;
    return;
  }
  const auto count = static_cast<int>(controls.size());
  const auto at = std::find(controls.begin(), controls.end(), keyFocus_);
  // Only the sign of step counts. Without a current control in the list, moving forward starts at
  // the first and backward at the last. Otherwise it wraps: of 3 controls, back from index 0 gives
  // (0 + 2) % 3 = 2, and on from index 2 gives 3 % 3 = 0.
  int index = step > 0 ? 0 : count - 1;
  if (at != controls.end()) {
    index = (static_cast<int>(at - controls.begin()) + (step > 0 ? 1 : count - 1)) % count;
  }
  keyFocus_ = controls[static_cast<std::size_t>(index)];
  if (focused_ != keyFocus_) focused_ = nullptr;  // moving on ends typing
}

void UiEvents::PressKeyFocus(const Scene& scene) {
  const std::vector<Widget*> controls = ShownControls(scene);
  // A control hidden since it took the focus is not pressed.
  if (std::find(controls.begin(), controls.end(), keyFocus_) == controls.end()) return;
  // A click may move the focus (a menu that closes clears it): the pressed control is kept first.
  Widget& pressed = *keyFocus_;
  // A text input starts typing without a click event, and a slider ignores the press.
  if (pressed.Kind() == WidgetKind::TextInput) focused_ = &pressed;
  if (pressed.Kind() == WidgetKind::Button) Click(pressed);
}

bool UiEvents::NudgeFocusedSlider(const Scene& scene, int direction) {
  const std::vector<Widget*> controls = ShownControls(scene);
  // The list is searched before keyFocus_ is dereferenced: a null or no longer shown control is
  // not found in it, and the test stops there.
  if (std::find(controls.begin(), controls.end(), keyFocus_) == controls.end() ||
      keyFocus_->Kind() != WidgetKind::Slider) {
    return false;
  }
  // One nudge is a twentieth of the range, 0.05 on a slider from 0 to 1.
  const float step = (keyFocus_->maxValue - keyFocus_->minValue) / 20.0f;
  SetSlider(*keyFocus_, keyFocus_->Value() + step * static_cast<float>(direction));
  return true;
}

bool UiEvents::Back(const Scene& scene) {
  Widget* back = nullptr;
  // With several back controls shown, the last in scene order is clicked. False means that there
  // was none and nothing was done.
  for (Widget* control : ShownControls(scene)) {
    if (control->back) back = control;
  }
  if (back == nullptr) return false;
  Click(*back);
  return true;
}

}  // namespace engine
