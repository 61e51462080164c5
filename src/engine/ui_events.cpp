// Pointer tracking per pointer, clicks, text and sliders for the current scene's widgets.
#include "engine/ui_events.h"

#include <algorithm>

#include "engine/scene.h"

namespace engine {

namespace {
bool TakesPointer(const Widget& widget) {
  return widget.Kind() == WidgetKind::Button || widget.Kind() == WidgetKind::Slider ||
         widget.Kind() == WidgetKind::TextInput;
}

float SliderValueAt(const Widget& widget, Vec2 position, Vec2 screenSize) {
  const Rect rect = PlaceOnScreen(widget.layout, screenSize);
  const float t = rect.width > 0 ? (position.x - rect.x) / rect.width : 0.0f;
  return widget.minValue + std::clamp(t, 0.0f, 1.0f) * (widget.maxValue - widget.minValue);
}
}  // namespace

void UiEvents::Reset() {
  pointers_.clear();
  focused_ = nullptr;
}

Widget* UiEvents::WidgetAt(const Scene& scene, Vec2 position, Vec2 screenSize) {
  Widget* found = nullptr;
  for (Object* object : scene.Objects()) {
    Widget* widget = object->GetWidget();
    if (widget == nullptr || !TakesPointer(*widget) || !object->Shown()) continue;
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
  pointers_[pointer].hovered = &widget;
  widget.FirePointerEnter({pointer, {}});
}

void UiEvents::Exit(int pointer, Widget& widget) {
  PointerState& state = pointers_[pointer];
  if (state.hovered != &widget) return;
  state.hovered = nullptr;
  widget.FirePointerExit({pointer, {}});
}

void UiEvents::Click(Widget& widget) {
  if (widget.Kind() == WidgetKind::TextInput) focused_ = &widget;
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
    if (state.hovered != nullptr) Exit(pointer, *state.hovered);
    if (under != nullptr) Enter(pointer, *under);
  }
  Widget* pressed = pointers_[pointer].pressed;
  if (pressed != nullptr && pressed->Kind() == WidgetKind::Slider) {
    SetSlider(*pressed, SliderValueAt(*pressed, position, screenSize));
  }
}

void UiEvents::PointerDown(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize) {
  PointerMove(pointer, position, scene, screenSize);
  Widget* under = pointers_[pointer].hovered;
  pointers_[pointer].pressed = under;
  if (under != nullptr && under->Kind() == WidgetKind::Slider) {
    SetSlider(*under, SliderValueAt(*under, position, screenSize));
  }
  if (under == nullptr || under->Kind() != WidgetKind::TextInput) focused_ = nullptr;
}

void UiEvents::PointerUp(int pointer, Vec2 position, const Scene& scene, Vec2 screenSize) {
  PointerMove(pointer, position, scene, screenSize);
  PointerState& state = pointers_[pointer];
  Widget* pressed = state.pressed;
  state.pressed = nullptr;
  // A click is a press and a release on the same control.
  if (pressed != nullptr && pressed == state.hovered) Click(*pressed);
}

void UiEvents::PointerGone(int pointer) {
  auto it = pointers_.find(pointer);
  if (it == pointers_.end()) return;
  if (it->second.hovered != nullptr) Exit(pointer, *it->second.hovered);
  pointers_.erase(pointer);
}

}  // namespace engine
