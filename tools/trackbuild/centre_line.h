// A closed centre line made of straights and arcs, with exact poses at any distance along it.
#pragma once

#include <string>
#include <vector>

namespace trackbuild {

// A point of the ground plane in world axes (x right, z forward when heading is 0).
struct Point2 {
  double x = 0.0;
  double z = 0.0;
};

// Where the line is at some distance, and which way it runs. Heading is in degrees; a positive
// heading turns +z towards +x (a right turn seen from above), like a rotation about y.
struct Pose {
  Point2 position;
  double headingDegrees = 0.0;
  Point2 Forward() const;
  Point2 Right() const;
  // `side` units to the right (negative: left) of the line, `ahead` units along the heading.
  Point2 Offset(double side, double ahead = 0.0) const;
};

// One piece of the line: a straight (`turnDegrees` 0) or an arc of `radius`; a positive turn
// bends to the right.
struct Section {
  double length = 0.0;
  double turnDegrees = 0.0;
  double radius = 0.0;  // 0 for a straight
  bool IsArc() const { return turnDegrees != 0.0; }
};

// A short run of the line that is drawn or collided as one straight box.
struct Piece {
  Pose from;
  Pose to;
  double startDistance = 0.0;
  double length = 0.0;       // along the line
  double turnDegrees = 0.0;  // heading change across the piece
  double radius = 0.0;       // 0 on straights
};

class CentreLine {
 public:
  // Lays the sections end to end from the origin heading +z. Throws TrackError when the line
  // does not close on itself (position within `closeTolerance`, heading a whole turn).
  CentreLine(std::vector<Section> sections, double closeTolerance = 0.5);

  double Length() const { return length_; }
  const std::vector<Section>& Sections() const { return sections_; }
  // Total heading change of one lap: +360 clockwise, -360 anticlockwise.
  double TotalTurnDegrees() const { return totalTurn_; }

  // The pose at a distance along the line; any distance is taken modulo the lap.
  Pose PoseAt(double distance) const;
  // The radius of the bend at a distance (0 on a straight).
  double RadiusAt(double distance) const;

  // Moves and turns the whole line so that the pose at `distance` becomes the origin heading +z.
  void RebaseAt(double distance);

  // The line cut into pieces: one per straight, arcs cut so no piece turns more than
  // `maxTurnDegrees`.
  std::vector<Piece> Pieces(double maxTurnDegrees) const;

  // Distance normalised into 0..Length().
  double Wrap(double distance) const;

 private:
  struct Placed {
    Section section;
    double startDistance;
    Pose start;
  };
  const Placed& SectionAt(double wrapped) const;
  static Pose Advance(const Pose& start, const Section& section, double along);

  std::vector<Section> sections_;
  std::vector<Placed> placed_;
  double length_ = 0.0;
  double totalTurn_ = 0.0;
  // The rigid move applied by RebaseAt: world = rotate(raw - origin) by -heading.
  Point2 baseOrigin_;
  double baseHeading_ = 0.0;
};

}  // namespace trackbuild
