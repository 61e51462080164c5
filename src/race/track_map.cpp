// The car's dot on the track map, placed by the frame the track builder drew the picture in.
#include "race/track_map.h"

#include <cstdlib>

namespace race {

namespace {

// The whole text is a number.
bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

engine::Widget* WidgetOf(engine::Scene& scene, const char* name) {
  engine::Object* object = scene.FindIncludingHidden(name);
  return object != nullptr ? object->GetWidget() : nullptr;
}

}  // namespace

void ReadMapFrame(TrackMap& map, const std::string& left, const std::string& top,
                  const std::string& scale, const std::string& pixels) {
  map.pixels = 0;
  double values[4] = {};
  const std::string* texts[4] = {&left, &top, &scale, &pixels};
  for (int i = 0; i < 4; ++i) {
    if (!ReadNumber(*texts[i], values[i])) return;
  }
  if (!(values[2] > 0.0) || !(values[3] >= 1.0 && values[3] <= 8192.0)) return;
  map.left = static_cast<float>(values[0]);
  map.top = static_cast<float>(values[1]);
  map.scale = static_cast<float>(values[2]);
  map.pixels = static_cast<int>(values[3]);
}

void BindTrackMap(TrackMap& map, engine::Scene& scene) {
  map.picture = WidgetOf(scene, "TrackMap");
  map.dot = WidgetOf(scene, "TrackMapDot");
}

// The map's top-left corner (map and dot share an anchor) plus the car's pixel of the picture,
// scaled to the map's size.
void PlaceMapDot(const TrackMap& map, const engine::Object* car) {
  if (map.picture == nullptr || map.dot == nullptr || car == nullptr || map.pixels <= 0) return;
  const engine::Layout& frame = map.picture->layout;
  const engine::Vec3 at = car->WorldPosition();
  const float toMap = frame.size.x / static_cast<float>(map.pixels);
  const engine::Vec2 pixel{(at.x - map.left) * map.scale, (map.top - at.z) * map.scale};
  map.dot->layout.offset = {frame.offset.x - frame.pivot.x * frame.size.x + pixel.x * toMap,
                            frame.offset.y - frame.pivot.y * frame.size.y + pixel.y * toMap};
}

}  // namespace race
