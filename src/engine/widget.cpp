// Widget state, layout on the screen and event fan-out to handlers.
#include "engine/widget.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine {

// The scale comes from the height alone; the width just moves the anchor. The default layout on
// 1920 x 1080 has scale 1.5 and size 240 x 60, so its top left is (960 - 120, 540 - 30) = (840,
// 510).
Rect PlaceOnScreen(const Layout& layout, Vec2 screenSize) {
  const float scale = screenSize.y / kReferenceScreenHeight;
  const Vec2 size = layout.size * scale;
  const Vec2 topLeft = layout.anchor * screenSize + layout.offset * scale - layout.pivot * size;
  return Rect{topLeft.x, topLeft.y, size.x, size.y};
}

void Widget::SetValue(float value) {
  // std::clamp needs its bounds in order, so a slider whose minValue is above its maxValue has
  // them swapped here.
  const float clamped =
      std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  // An unchanged value fires nothing, so a handler that sets the same value again does not start
  // an endless round.
  if (clamped == value_) return;
  value_ = clamped;
  for (auto& handler : valueChangedHandlers_) handler();
}

// Handlers may register further handlers; iterate by index over a stable count.
template <class List, class... Args>
static void FireAll(List& handlers, Args&... args) {
  const std::size_t count = handlers.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The handler is copied because one that registers another may make the vector reallocate,
    // which would destroy the function while it runs. Those added meanwhile first run at the next
    // event.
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
void Widget::FireLineTap(std::size_t line) {
  FireAll(lineTapHandlers_, line);
}

std::optional<std::size_t> LabelLineAt(const Widget& label, Vec2 point, Vec2 screenSize) {
  const Rect rect = PlaceOnScreen(label.layout, screenSize);
  const float advance = label.fontSize * screenSize.y / kReferenceScreenHeight;
  // Written as a negation so that a NaN advance is refused along with zero and negative ones,
  // before anything is divided by it.
  if (!rect.Contains(point) || !(advance > 0.0f)) return std::nullopt;
  // The text's lines, a trailing line break making an empty last one (as the renderer splits).
  std::vector<std::string> lines;
  std::istringstream in(label.Text());
  for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
  // getline yields no line after a final break, so "A\n" needs its second line added here. The
  // empty() test comes first because back() must not be called on an empty text.
  if (lines.empty() || label.Text().back() == '\n') lines.emplace_back();
  const auto rowAt = [&](float top) {
    // floor, not a plain cast: a point just above `top` must give -1, where truncation would give
    // row 0.
    return static_cast<long>(std::floor((point.y - top) / advance));
  };
  if (label.columns <= 1) {
    const long row =
        rowAt(rect.y + (rect.height - advance * static_cast<float>(lines.size())) * 0.5f);
    if (row < 0 || row >= static_cast<long>(lines.size())) return std::nullopt;
    return static_cast<std::size_t>(row);
  }
  std::size_t leading = 0;
  while (leading < lines.size() && lines[leading].empty()) ++leading;
  const auto columns = static_cast<std::size_t>(label.columns);
  // Rounded up: 10 lines with 1 leading blank in 2 columns give (9 + 1) / 2 = 5 rows a column.
  // With nothing but blank lines it is 0, and points below them find no line.
  const std::size_t perColumn = (lines.size() - leading + columns - 1) / columns;
  const long row = rowAt(rect.y + advance * static_cast<float>(leading));
  if (row < 0) return static_cast<std::size_t>(rowAt(rect.y));  // on a leading blank line
  if (row >= static_cast<long>(perColumn)) return std::nullopt;
  const auto column =
      static_cast<std::size_t>((point.x - rect.x) / (rect.width / static_cast<float>(columns)));
  const std::size_t line =
      leading + std::min(column, columns - 1) * perColumn + static_cast<std::size_t>(row);
  // The last column may be shorter than the others, so a point under its final line ends here.
  if (line >= lines.size()) return std::nullopt;
  return line;
}

}  // namespace engine
