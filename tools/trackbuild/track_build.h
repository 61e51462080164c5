// One call from a description file's text to a finished scene, for the tool and the tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "centre_line.h"
#include "track_description.h"

namespace trackbuild {

struct BuiltTrack {
  TrackDescription description;
  CentreLine line;         // rebased: the car's start is the origin, heading +z
  nlohmann::json objects;  // the track's own objects
  nlohmann::json scene;    // with the car parts, when parts were given
};

// Parses both texts (`partsText` may be empty: the scene then holds the track alone). Throws
// TrackError with a message naming the fault; JSON syntax errors are reported the same way.
BuiltTrack BuildTrack(const std::string& descriptionText, const std::string& partsText,
                      const std::string& expectedScene = "");

// Colliders in a list of scene objects, children included.
int CountColliders(const nlohmann::json& objects);

}  // namespace trackbuild
