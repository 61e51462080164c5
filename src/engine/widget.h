// Retained user-interface widgets: label, button, slider, image, text input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class WidgetKind { Label, Button, Slider, Image, TextInput };

// Where a widget sits. Layout works in reference pixels of a screen 720 high (any width), so
// everything scales with the screen's height. `anchor` is a point of the screen in 0..1
// (0,0 top-left), `pivot` the matching point of the widget's own rectangle, `offset` moves it.
struct Layout {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0.0f, 0.0f};
  Vec2 size{160.0f, 40.0f};
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, (x, y) top-left
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
};

constexpr float kReferenceScreenHeight = 720.0f;

// The rectangle of `layout` on a screen of `screenSize` pixels.
Rect PlaceOnScreen(const Layout& layout, Vec2 screenSize);

struct PointerEvent {
  int pointer = 0;  // 0: the mouse or the first finger; 1, 2, ...: further fingers
  Vec2 position{0.0f, 0.0f};
};

enum class TextAlign { Left, Center, Right };

class Widget {
 public:
  using PointerHandler = std::function<void(const PointerEvent&)>;
  using Action = std::function<void()>;
  using LineAction = std::function<void(std::size_t line)>;

  explicit Widget(WidgetKind kind) : kind_(kind) {}

  WidgetKind Kind() const { return kind_; }
  Layout layout;

  // Label text, and the typed text of a text input.
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  Vec4 Color() const { return color_; }
  void SetColor(Vec4 color) { color_ = color; }
  bool Drawn() const { return drawn_; }  // a label whose drawing is off keeps its text
  void SetDrawn(bool drawn) { drawn_ = drawn; }
  float fontSize = 32.0f;  // reference pixels
  TextAlign align = TextAlign::Center;
  // A label's lines flow top to bottom into this many side-by-side columns (long listings).
  int columns = 1;

  // Image: picture (PNG under content/ or a built-in picture) drawn with a tint. Buttons and
  // sliders draw their picture too when they have one.
  std::string picture;
  Vec4 Tint() const { return tint_; }
  void SetTint(Vec4 tint) { tint_ = tint; }

  // Slider.
  float Value() const { return value_; }
  void SetValue(float value);  // clamped to minValue..maxValue
  float minValue = 0.0f;
  float maxValue = 1.0f;

  // Text input: the hint shown while the text is empty.
  std::string placeholder;

  // Pressed by the back key (Escape, a gamepad's B, the phone's back button).
  bool back = false;
  // The screen's main control ("focus"): it has the keyboard focus when the scene opens, so
  // Enter presses it at once.
  bool opensFocused = false;

  // Pointer handlers registered at run time; the scene's own bindings are added the same way.
  void AddPointerEnter(PointerHandler handler) { enterHandlers_.push_back(std::move(handler)); }
  void AddPointerExit(PointerHandler handler) { exitHandlers_.push_back(std::move(handler)); }
  void AddClick(Action action) { clickHandlers_.push_back(std::move(action)); }
  void AddSubmit(Action action) { submitHandlers_.push_back(std::move(action)); }
  void AddValueChanged(Action action) { valueChangedHandlers_.push_back(std::move(action)); }
  // A label whose lines can be tapped (a listing's rows): given a handler it takes pointers, but
  // not the keyboard focus; a press and release on it tell the line of its text under the release.
  void AddLineTap(LineAction action) { lineTapHandlers_.push_back(std::move(action)); }
  bool TakesLineTaps() const { return kind_ == WidgetKind::Label && !lineTapHandlers_.empty(); }

  // Fired by the UI event stage; game code does not call these.
  void FirePointerEnter(const PointerEvent& event);
  void FirePointerExit(const PointerEvent& event);
  void FireClick();
  void FireSubmit();
  void FireLineTap(std::size_t line);

 private:
  WidgetKind kind_;
  std::string text_;
  Vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
  bool drawn_ = true;
  Vec4 tint_{1.0f, 1.0f, 1.0f, 1.0f};
  float value_ = 0.0f;
  std::vector<PointerHandler> enterHandlers_;
  std::vector<PointerHandler> exitHandlers_;
  std::vector<Action> clickHandlers_;
  std::vector<Action> submitHandlers_;
  std::vector<Action> valueChangedHandlers_;
  std::vector<LineAction> lineTapHandlers_;
};

// The line of a label's text (counted from 0) drawn at `point`, on a screen of `screenSize`
// pixels; nothing beside or between its lines. Lines lie as the renderer lays them out: each as
// tall as the font's size (the game's font has no gap between lines), one column's text centred
// in the label's height, a listing of columns from the top, its leading blank lines above every
// column and the rest flowing down one column and into the next. Lines are taken as they are
// written, unbroken (a listing's lines fit their column).
std::optional<std::size_t> LabelLineAt(const Widget& label, Vec2 point, Vec2 screenSize);

}  // namespace engine
