// Keeps the page's HTML text field and the game's text input in step, both ways.
#include "engine/web/html_text_field.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/widget.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(void, CallTextFieldHook, (const char* name, int focused, float x, float y, float width,
                                float height, float fontPixels, const char* text,
                                const char* placeholder), {
  if (Module.tiltraceTextField) {
    // The pointers belong to the C++ strings and hold good just for this call, so UTF8ToString
    // makes JavaScript copies the page may keep. Without a hook on Module the call does nothing.
    Module.tiltraceTextField(UTF8ToString(name), focused !== 0, x, y, width, height, fontPixels,
                             UTF8ToString(text), UTF8ToString(placeholder));
  }
});
// clang-format on

// The shown text input the field belongs over: the focused one, else the first in scene order.
Object* FieldOwner(Platform& platform) {
  if (!platform.HasScene()) return nullptr;
  Object* first = nullptr;
  // A focused input ends the search at once, wherever it stands. Otherwise the loop runs on to the
  // end, because a later object may still hold the focus, and the first shown input is the
  // fallback.
  for (Object* object : platform.CurrentScene().Objects()) {
    const Widget* widget = object->GetWidget();
    if (widget == nullptr || widget->Kind() != WidgetKind::TextInput || !object->Shown()) continue;
    if (widget == platform.Ui().Focused()) return object;
    if (first == nullptr) first = object;
  }
  return first;
}

// Null covers no scene, an unknown name and a widget of another kind, so ApplyPageEdits has one
// test for everything it must skip.
Widget* ShownTextInput(Platform& platform, const std::string& objectName) {
  if (!platform.HasScene()) return nullptr;
  Object* object = platform.CurrentScene().Find(objectName);
  Widget* widget = object != nullptr ? object->GetWidget() : nullptr;
  return widget != nullptr && widget->Kind() == WidgetKind::TextInput ? widget : nullptr;
}

}  // namespace

// Page events are queued here and touch no widget until ApplyPageEdits runs. They carry the
// object's name, not a pointer, since the scene may be replaced in between.
void HtmlTextField::TypedOnPage(std::string objectName, std::string text) {
  edits_.push_back({Edit::Kind::Type, std::move(objectName), std::move(text)});
}

void HtmlTextField::SubmittedOnPage(std::string objectName) {
  edits_.push_back({Edit::Kind::Submit, std::move(objectName), {}});
}

void HtmlTextField::FocusedOnPage(std::string objectName, bool focused) {
  edits_.push_back({focused ? Edit::Kind::Focus : Edit::Kind::Blur, std::move(objectName), {}});
}

void HtmlTextField::ApplyPageEdits(Platform& platform) {
  UiEvents& ui = platform.Ui();
  for (Edit& edit : edits_) {
    // An edit for an input the scene no longer shows (it changed meanwhile) is dropped.
    Widget* widget = ShownTextInput(platform, edit.objectName);
    if (widget == nullptr) continue;
    switch (edit.kind) {
      case Edit::Kind::Type:
        ui.TypeText(*widget, std::move(edit.text));
        break;
      // The focus is dropped before Submit, so a submit handler that sets a new focus keeps it.
      case Edit::Kind::Submit:
        // As Enter in the canvas: typing ends, then the input's submit binding fires.
        ui.SetFocused(nullptr);
        ui.Submit(*widget);
        break;
      case Edit::Kind::Focus:
        ui.Click(*widget);
        break;
      // Moving from one input to another can deliver the old one's blur after the new one's focus.
      // The comparison keeps that late blur from taking the focus away from the new input.
      case Edit::Kind::Blur:
        if (ui.Focused() == widget) ui.SetFocused(nullptr);
        break;
    }
  }
  edits_.clear();
}

// Everything the page needs is packed into one string and compared with the last one sent, so an
// unchanged field costs no call into JavaScript. lastReport_ starts empty, so the first call gets
// through even when there is no field.
void HtmlTextField::ReportToPage(Platform& platform, Vec2 screenSize) {
  Object* owner = FieldOwner(platform);
  const Widget* widget = owner != nullptr ? owner->GetWidget() : nullptr;
  std::string report = "none";
  Rect rect;
  float fontPixels = 0.0f;
  if (widget != nullptr) {
    rect = PlaceOnScreen(widget->layout, screenSize);
    // The same scale as the layout's: a font size of 32 on a screen 1080 high gives 32 * 1080 /
    // 720 = 48 pixels.
    fontPixels = widget->fontSize * screenSize.y / kReferenceScreenHeight;
    char place[160];
    // One decimal is kept, so a move too small to change the rounded tenths does not count as a
    // change.
    std::snprintf(place, sizeof place, " %d %.1f %.1f %.1f %.1f %.1f ",
                  widget == platform.Ui().Focused() ? 1 : 0, rect.x, rect.y, rect.width,
                  rect.height, fontPixels);
    report = owner->Name() + place + widget->Text() + '\n' + widget->placeholder;
  }
  if (report == lastReport_) return;
  lastReport_ = std::move(report);
  if (widget == nullptr) {
    CallTextFieldHook("", 0, 0, 0, 0, 0, 0, "", "");
    return;
  }
  CallTextFieldHook(owner->Name().c_str(), widget == platform.Ui().Focused() ? 1 : 0, rect.x,
                    rect.y, rect.width, rect.height, fontPixels, widget->Text().c_str(),
                    widget->placeholder.c_str());
}

}  // namespace engine::web
