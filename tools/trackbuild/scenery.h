// Decoration beside a track: rows of cypresses and small houses, kept clear of every part of it.
#pragma once

#include <nlohmann/json.hpp>

#include "centre_line.h"
#include "track_description.h"

namespace trackbuild {

// Appends drawn-only, static scenery objects. A place is skipped when it would come nearer to
// any stretch of the line than the walls plus a clearance, so the infield of a loop stays tidy.
void AddScenery(const TrackDescription& track, const CentreLine& line, nlohmann::json& objects);

// The distance from a point to the nearest point of the line (sampled every 1 unit).
double DistanceToLine(const CentreLine& line, Point2 point);

}  // namespace trackbuild
