// Small helpers that write scene-file objects: rounded numbers, boxes laid along the ground.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "centre_line.h"

namespace trackbuild {

// Four decimals keep generated scenes short and stable to diff.
double Rounded(double value);
nlohmann::json Vec3(double x, double y, double z);

// A box lying on the ground along a heading: centre on the ground plane, its length along the
// heading.
struct GroundBox {
  Point2 centre;
  double headingDegrees = 0.0;
  double length = 0.0;
};

// A strip `side` units beside a piece of the line (positive: right), `halfWidth` wide on each
// side of that offset. Its length is mitred so neighbouring strips close over the bend's outside.
GroundBox StripAlong(const Piece& piece, double side, double halfWidth);

// An object at a ground box's place and heading, marked static.
nlohmann::json PlacedObject(const std::string& name, const GroundBox& box, double y = 0.0);

}  // namespace trackbuild
