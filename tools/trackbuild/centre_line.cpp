// Lays straights and arcs end to end and answers where the line is at any distance.
#include "centre_line.h"

#include <cmath>
#include <sstream>

#include "track_error.h"

namespace trackbuild {

namespace {

// Places each section at the pose where the previous one ended, starting from the origin heading
// +z, and rejects a path that does not turn one full circle or end near its start. PoseAt wraps a
// distance into one lap, finds its section, advances along it and then applies the rigid move kept
// by RebaseAt. The placed sections stay as constructed, so rebasing changes poses but neither
// distances nor radii.
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

// Turns a vector by `degrees` the way a heading turns (+z towards +x).
Point2 Turned(Point2 v, double degrees) {
  // At 90 degrees (0, 1) becomes (1, 0): +z has turned to +x.
  const double a = Radians(degrees);
  return {v.x * std::cos(a) + v.z * std::sin(a), -v.x * std::sin(a) + v.z * std::cos(a)};
}

}  // namespace

Point2 Pose::Forward() const {
  return Turned({0.0, 1.0}, headingDegrees);
}
Point2 Pose::Right() const {
  return Turned({1.0, 0.0}, headingDegrees);
}

Point2 Pose::Offset(double side, double ahead) const {
  const Point2 f = Forward();
  const Point2 r = Right();
  return {position.x + r.x * side + f.x * ahead, position.z + r.z * side + f.z * ahead};
}

CentreLine::CentreLine(std::vector<Section> sections, double closeTolerance)
    : sections_(std::move(sections)) {
  if (sections_.empty()) throw TrackError("the path has no sections");
  Pose at;
  for (const Section& s : sections_) {
    // Written as a negation so that NaN is refused too.
    if (!(s.length > 0.0)) throw TrackError("every path section needs a positive length");
    placed_.push_back({s, length_, at});
    at = Advance(at, s, s.length);
    length_ += s.length;
    totalTurn_ += s.turnDegrees;
  }
  const double gap = std::hypot(at.position.x, at.position.z);
  const double turns = totalTurn_ / 360.0;
  // One whole turn either way passes; a figure of eight sums to 0 and is refused even if its ends
  // meet.
  if (std::abs(std::abs(turns) - 1.0) > 1e-6) {
    std::ostringstream m;
    m << "the path turns " << totalTurn_ << " degrees in all; a closed circuit turns 360 or -360";
    throw TrackError(m.str());
  }
  if (gap > closeTolerance) {
    std::ostringstream m;
    m << "the path does not close: it ends at (" << at.position.x << ", " << at.position.z << "), "
      << gap << " units from where it starts";
    throw TrackError(m.str());
  }
}

// On an arc `along` only scales the heading, and the position follows from the radius, so the
// length should equal radius times turn in radians. From the origin, a right turn of 90 degrees
// with radius 10 has its centre at (10, 0) and ends at (10, 10).
Pose CentreLine::Advance(const Pose& start, const Section& section, double along) {
  Pose p = start;
  if (!section.IsArc()) {
    const Point2 f = start.Forward();
    p.position = {start.position.x + f.x * along, start.position.z + f.z * along};
    return p;
  }
  // The arc turns about a centre `radius` to the turning side of its start.
  const double side = section.turnDegrees > 0.0 ? 1.0 : -1.0;
  const Point2 r0 = start.Right();
  const Point2 centre{start.position.x + side * section.radius * r0.x,
                      start.position.z + side * section.radius * r0.z};
  p.headingDegrees = start.headingDegrees + section.turnDegrees * (along / section.length);
  const Point2 r = p.Right();
  p.position = {centre.x - side * section.radius * r.x, centre.z - side * section.radius * r.z};
  return p;
}

// fmod keeps the sign of its input: on a lap of 100, -30 stays -30 and needs one lap added to give
// 70.
double CentreLine::Wrap(double distance) const {
  double d = std::fmod(distance, length_);
  if (d < 0.0) d += length_;
  return d;
}

// Searching from the back makes a distance exactly on a joint belong to the section that starts
// there.
const CentreLine::Placed& CentreLine::SectionAt(double wrapped) const {
  for (std::size_t i = placed_.size(); i-- > 0;) {
    if (placed_[i].startDistance <= wrapped) return placed_[i];
  }
  return placed_.front();
}

Pose CentreLine::PoseAt(double distance) const {
  const double d = Wrap(distance);
  const Placed& s = SectionAt(d);
  const Pose raw = Advance(s.start, s.section, d - s.startDistance);
  Pose p;
  p.position =
      Turned({raw.position.x - baseOrigin_.x, raw.position.z - baseOrigin_.z}, -baseHeading_);
  p.headingDegrees = raw.headingDegrees - baseHeading_;
  return p;
}

double CentreLine::RadiusAt(double distance) const {
  return SectionAt(Wrap(distance)).section.radius;
}

// The old move is cleared first so that PoseAt returns the raw pose; the base is stored in raw
// coordinates, not in already moved ones.
void CentreLine::RebaseAt(double distance) {
  baseOrigin_ = {};
  baseHeading_ = 0.0;
  const Pose p = PoseAt(distance);
  baseOrigin_ = p.position;
  baseHeading_ = p.headingDegrees;
}

std::vector<Piece> CentreLine::Pieces(double maxTurnDegrees) const {
  std::vector<Piece> pieces;
  for (const Placed& s : placed_) {
    int count = 1;
    if (s.section.IsArc()) {
      // The small subtraction keeps a quotient that rounding left just above a whole number from
      // adding a piece: 90 degrees at 30 gives 3, not 4.
      count = static_cast<int>(std::ceil(std::abs(s.section.turnDegrees) / maxTurnDegrees - 1e-9));
    }
    const double step = s.section.length / count;
    for (int i = 0; i < count; ++i) {
      Piece piece;
      piece.startDistance = s.startDistance + i * step;
      piece.length = step;
      piece.from = PoseAt(piece.startDistance);
      piece.to = PoseAt(piece.startDistance + step);
      // The lap's last end can wrap to distance 0, where the heading is a whole turn off, so it is
      // derived from the piece's start instead.
      piece.to.headingDegrees = piece.from.headingDegrees + s.section.turnDegrees / count;
      piece.turnDegrees = s.section.turnDegrees / count;
      piece.radius = s.section.radius;
      pieces.push_back(piece);
    }
  }
  return pieces;
}

}  // namespace trackbuild
