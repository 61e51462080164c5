// The track's tag: the last three characters of its finish line's name ("TraguardoITA": "ITA").
#pragma once

#include <string>

#include "engine/scene.h"

namespace race {

// Empty when the scene has no finish line.
inline std::string TrackTagOf(const engine::Scene& scene) {
  for (const engine::Object* object : scene.Objects()) {
    const std::string& name = object->Name();
    if (name.rfind("Traguardo", 0) == 0 && name.size() >= 9) return name.substr(name.size() - 3);
  }
  return {};
}

}  // namespace race
