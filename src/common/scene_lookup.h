// Finding a scene object a script needs, with one log line when it is not there.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"

namespace common {

// The shown object of that name, or null. A missing or hidden one (lookups find shown objects
// only) is named on the log by `who`, the script's class, with `consequence` after it when given:
// `who: scene object "name" is missing or hidden[ consequence]`.
engine::Object* FindShown(const engine::Scene& scene, std::string_view who, std::string_view name,
                          std::string_view consequence = {});

}  // namespace common
