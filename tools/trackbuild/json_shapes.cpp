// Small helpers that write scene-file objects.
#include "json_shapes.h"

#include <cmath>

namespace trackbuild {

namespace {
// Turns ground-plane geometry into scene-file JSON, rounding every coordinate and angle through
// Vec3. StripAlong measures a box between the two offset ends of a piece, and PlacedObject writes
// that box's centre and heading but not its length.
constexpr double kPi = 3.14159265358979323846;
}

double Rounded(double value) {
  const double r = std::round(value * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

nlohmann::json Vec3(double x, double y, double z) {
  return nlohmann::json::array({Rounded(x), Rounded(y), Rounded(z)});
}

GroundBox StripAlong(const Piece& piece, double side, double halfWidth) {
  const Point2 a = piece.from.Offset(side);
  const Point2 b = piece.to.Offset(side);
  const double dx = b.x - a.x;
  const double dz = b.z - a.z;
  GroundBox box;
  box.centre = {(a.x + b.x) / 2, (a.z + b.z) / 2};
  box.headingDegrees = std::atan2(dx, dz) * 180.0 / kPi;
  // Half the turn, in radians: a 90 degree piece gives 45 degrees, so a halfWidth of 5 adds 5 at
  // each end.
  const double halfTurn = std::abs(piece.turnDegrees) * kPi / 360.0;
  box.length = std::hypot(dx, dz) + 2.0 * halfWidth * std::tan(halfTurn);
  return box;
}

nlohmann::json PlacedObject(const std::string& name, const GroundBox& box, double y) {
  return {{"name", name},
          {"position", Vec3(box.centre.x, y, box.centre.z)},
          {"rotation", Vec3(0.0, box.headingDegrees, 0.0)},
          {"static", true}};
}

}  // namespace trackbuild
