// A small track description for builder tests: a 100 x 60 rectangle with corners of radius 20,
// clockwise, 600.7 units round.
#pragma once

#include <nlohmann/json.hpp>

namespace contenttest {

inline nlohmann::json RoundedRectangle() {
  return nlohmann::json::parse(R"({
    "scene": "Box", "tag": "BOX",
    "road": {"width": 10, "kerbWidth": 0.5},
    "walls": {"offset": 7, "height": 1.5, "thickness": 0.5},
    "path": [
      {"straight": 100}, {"arc": 90, "radius": 20}, {"straight": 60}, {"arc": 90, "radius": 20},
      {"straight": 100}, {"arc": 90, "radius": 20}, {"straight": 60}, {"arc": 90, "radius": 20}],
    "start": 20, "finish": 32, "checkpoints": [150, 300], "faultBoxes": [12]
  })");
}

}  // namespace contenttest
