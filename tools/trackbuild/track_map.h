// The race HUD's small map of the track: the track's own picture and the car's dot on it.
#pragma once

#include <nlohmann/json.hpp>

#include "centre_line.h"
#include "track_description.h"

namespace trackbuild {

// Adds "TrackMap" (the picture pictures/track-SCENE.png) and its dot "TrackMapDot" to a player's
// race scene, before the pause button so the pause menu covers them, and gives the controller the
// picture's frame ("mapLeft", "mapTop": the world point at its top-left pixel; "mapScale": pixels
// per world unit; "mapPixels": its size). A demo lap gets no map.
void AddTrackMap(const TrackDescription& track, const CentreLine& line, nlohmann::json& scene);

}  // namespace trackbuild
