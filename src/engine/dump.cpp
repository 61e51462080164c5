// The end-of-run text of a headless --dump: scene, frame, shown labels and the store.
#include "engine/dump.h"

#include <algorithm>
#include <sstream>

#include "engine/platform.h"

namespace engine {

namespace {
// Keeps each label or preference on a single output line: a line break becomes a backslash and an
// n, and a carriage return is dropped, so CR LF gives just one \n.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}
}  // namespace

std::string DumpState(Platform& platform) {
  std::ostringstream out;
  // Without a scene the line is still printed, with an empty name.
  out << "scene: " << (platform.HasScene() ? platform.CurrentScene().Name() : "") << '\n';
  out << "frame: " << platform.FrameNumber() << '\n';

  std::vector<std::pair<std::string, std::string>> labels;
  if (platform.HasScene()) {
    for (const Object* object : platform.CurrentScene().Objects()) {
      const Widget* widget = object->GetWidget();
      if (widget == nullptr || widget->Kind() != WidgetKind::Label) continue;
      if (!object->Shown() || !widget->Drawn()) continue;
      labels.emplace_back(object->Name(), OneLine(widget->Text()));
    }
  }
  // Stable, so labels whose objects share a name stay in the scene's object order and the text is
  // reproducible.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, text] : labels) out << "label " << name << ": " << text << '\n';

  // No sorting here: the entries come out in the order All() returns them.
  for (const PreferencesStore::Entry& entry : platform.Prefs().All()) {
    out << "pref " << entry.key << " = ";
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      out << *number;
    } else {
      // Whatever is not an int32 is taken as a string, and std::get throws on another type, so a
      // new value type needs its own branch. The quotes tell the text "12" from the number 12.
      out << '"' << OneLine(std::get<std::string>(entry.value)) << '"';
    }
    out << '\n';
  }
  return out.str();
}

}  // namespace engine
