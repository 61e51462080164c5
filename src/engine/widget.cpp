// Widget state, layout on the screen and event fan-out to handlers.
#include "engine/widget.h"

#include <algorithm>

namespace engine {

Rect PlaceOnScreen(const Layout& layout, Vec2 screenSize) {
  const float scale = screenSize.y / kReferenceScreenHeight;
  const Vec2 size = layout.size * scale;
  const Vec2 topLeft = layout.anchor * screenSize + layout.offset * scale - layout.pivot * size;
  return Rect{topLeft.x, topLeft.y, size.x, size.y};
}

void Widget::SetValue(float value) {
  const float clamped =
      std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (clamped == value_) return;
  value_ = clamped;
  for (auto& handler : valueChangedHandlers_) handler();
}

// Handlers may register further handlers; iterate by index over a stable count.
template <class List, class... Args>
static void FireAll(List& handlers, Args&... args) {
  const std::size_t count = handlers.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto handler = handlers[i];
    handler(args...);
  }
}

void Widget::FirePointerEnter(const PointerEvent& event) {
  FireAll(enterHandlers_, event);
}
void Widget::FirePointerExit(const PointerEvent& event) {
  FireAll(exitHandlers_, event);
}
void Widget::FireClick() {
  FireAll(clickHandlers_);
}
void Widget::FireSubmit() {
  FireAll(submitHandlers_);
}

}  // namespace engine
