// The race HUD's track map: where the track's picture lies in the world, and the car's dot on it.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widget.h"

namespace race {

// The world point at the picture's top-left pixel, pixels per world unit and the picture's size
// in pixels (the track builder's frame), and the map's widgets. Zero pixels: no map.
struct TrackMap {
  float left = 0.0f;
  float top = 0.0f;
  float scale = 0.0f;
  int pixels = 0;
  engine::Widget* picture = nullptr;  // "TrackMap"
  engine::Widget* dot = nullptr;      // "TrackMapDot"
};

// The frame from the controller's parameters; any of them missing or not a number: no map.
void ReadMapFrame(TrackMap& map, const std::string& left, const std::string& top,
                  const std::string& scale, const std::string& pixels);

// Binds the map's widgets, when the scene has them.
void BindTrackMap(TrackMap& map, engine::Scene& scene);

// Puts the dot where the car stands on the map's picture.
void PlaceMapDot(const TrackMap& map, const engine::Object* car);

}  // namespace race
