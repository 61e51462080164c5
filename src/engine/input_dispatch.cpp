// Input events into the held keys, the axes, the UI's pointers, its focus and its text inputs.
#include "engine/input_dispatch.h"

#include <optional>

#include "engine/menu_keys.h"
#include "engine/platform.h"

namespace engine {

namespace {

// The held keys the race reads; Escape and the phone's back button are one (a race pauses on it).
std::optional<Key> HeldKeyOf(KeyCode code) {
  switch (code) {
    case KeyCode::Up:
      return Key::Up;
    case KeyCode::Down:
      return Key::Down;
    case KeyCode::Left:
      return Key::Left;
    case KeyCode::Right:
      return Key::Right;
    case KeyCode::Escape:
    case KeyCode::PhoneBack:
      return Key::Back;
    default:
      return std::nullopt;
  }
}

bool IsPadButton(KeyCode code) {
  return code == KeyCode::PadUp || code == KeyCode::PadDown || code == KeyCode::PadLeft ||
         code == KeyCode::PadRight || code == KeyCode::PadA || code == KeyCode::PadB;
}

bool IsArrow(KeyCode code) {
  return code == KeyCode::Up || code == KeyCode::Down || code == KeyCode::Left ||
         code == KeyCode::Right;
}

// Backspace takes off the last code point of UTF-8 text, however many bytes it has.
void PopLastCodepoint(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0) != 0x80) return;  // not a continuation byte: the code point's first byte
  }
}

// Typing into the focused text input keeps Enter and Backspace for the text.
void EditFocusedText(KeyCode code, UiEvents& ui) {
  Widget* focused = ui.Focused();
  if (focused == nullptr) return;
  if (code == KeyCode::Backspace) {
    std::string text = focused->Text();
    PopLastCodepoint(text);
    ui.TypeText(*focused, std::move(text));
  } else if (code == KeyCode::Enter) {
    ui.SetFocused(nullptr);  // done typing: the on-screen keyboard may go
    ui.Submit(*focused);
  }
}

void ApplyKey(const KeyEvent& key, Platform& platform) {
  if (const std::optional<Key> held = HeldKeyOf(key.code)) {
    if (key.down)
      platform.GetInput().Press(*held);
    else
      platform.GetInput().Release(*held);
  }
  if (!key.down || !platform.HasScene()) return;
  UiEvents& ui = platform.Ui();
  const Scene& scene = platform.CurrentScene();
  // The pad's buttons only move through menus, typing or not.
  if (IsPadButton(key.code)) {
    MenuKeyDown(key.code, key.shift, ui, scene);
    return;
  }
  if (ui.Focused() == nullptr || IsArrow(key.code) || key.code == KeyCode::Tab) {
    // The arrows drive where they do not move the focus.
    MenuKeyDown(key.code, key.shift, ui, scene);
    return;
  }
  if (key.code == KeyCode::Escape || key.code == KeyCode::PhoneBack) {
    ui.SetFocused(nullptr);
    return;
  }
  EditFocusedText(key.code, ui);
}

void ApplyPointer(const PointerInput& event, Platform& platform) {
  UiEvents& ui = platform.Ui();
  if (event.phase == PointerPhase::Gone) {
    ui.PointerGone(event.pointer);
    return;
  }
  if (!platform.HasScene()) return;
  const Scene& scene = platform.CurrentScene();
  const Vec2 screen = platform.GetBackend().ScreenSize();
  switch (event.phase) {
    case PointerPhase::Down:
      ui.PointerDown(event.pointer, event.position, scene, screen);
      break;
    case PointerPhase::Move:
      ui.PointerMove(event.pointer, event.position, scene, screen);
      break;
    case PointerPhase::Up:
      ui.PointerUp(event.pointer, event.position, scene, screen);
      break;
    case PointerPhase::Gone:
      break;
  }
}

// Away from the game: the store is written out now (a phone may end a background app), and
// keys and fingers lifted while away never report it, so everything is let go of.
void LoseFocus(Platform& platform) {
  platform.Prefs().Flush();
  platform.GetInput().NoteFocusLoss();
  platform.GetInput().ReleaseAll();
  platform.Ui().ForgetPointers();
}

}  // namespace

void ApplyInputEvent(const InputEvent& event, Platform& platform) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    ApplyKey(*key, platform);
  } else if (const auto* text = std::get_if<TextEvent>(&event)) {
    UiEvents& ui = platform.Ui();
    if (Widget* focused = ui.Focused()) ui.TypeText(*focused, focused->Text() + text->text);
  } else if (const auto* pointer = std::get_if<PointerInput>(&event)) {
    ApplyPointer(*pointer, platform);
  } else if (const auto* axis = std::get_if<AxisEvent>(&event)) {
    platform.GetInput().SetDirectAxis(axis->name, axis->value);
  } else if (const auto* tilt = std::get_if<TiltEvent>(&event)) {
    platform.GetInput().SetAcceleration(tilt->acceleration);
  } else if (const auto* focus = std::get_if<FocusEvent>(&event)) {
    if (!focus->gained) LoseFocus(platform);
  } else if (std::holds_alternative<QuitEvent>(event)) {
    platform.Prefs().Flush();
    platform.RequestQuit();
  }
}

}  // namespace engine
