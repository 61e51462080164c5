// A track description: the compact JSON a track scene is built from, read and checked.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "centre_line.h"

namespace trackbuild {

// The heights the race's rays work at, in the car's own space (the car's origin sits on the
// road). The builder keeps every part of a track in its lane of these.
struct RayHeights {
  static constexpr double kCentreRay = 0.8;    // the forward ray that meets markers and walls
  static constexpr double kTopRayStart = 1.0;  // the downward ray that looks for ground
  static constexpr double kSideRays = 3.0;     // the sideways rays that look for the guide line
  static constexpr double kSideRayReach = 15.0;
  static constexpr double kCentreRayReach = 3.8;  // closer than this the race reacts to a hit
};

struct Scatter {
  double spacing = 0.0;  // 0: none
  double offset = 0.0;   // from the centre line, to both sides
};

// A flat round lake beside the line: its centre `side` units to the right (negative: left) of
// the line at `along`.
struct Lake {
  double along = 0.0;
  double side = 0.0;
  double radius = 0.0;
};

// A stretch of the line, from one distance to another in driving order.
struct Stretch {
  double from = 0.0;
  double to = 0.0;
};

struct TrackDescription {
  std::string scene;
  std::string tag;  // three characters; the finish line is "Traguardo" + tag
  double roadWidth = 12.0;
  double kerbWidth = 0.9;
  double wallOffset = 9.0;  // from the centre line to the inner face of each wall
  double wallHeight = 1.5;
  double wallThickness = 0.6;
  double maxArcStepDegrees = 7.5;
  std::vector<Section> path;
  // Distances along the path from its first point; any value is taken around the lap.
  double start = 0.0;  // where the car stands
  double finish = 0.0;
  double check1 = 0.0;
  double check2 = 0.0;
  std::vector<double> faultBoxes;
  nlohmann::json environment = nlohmann::json::object();
  nlohmann::json materials = nlohmann::json::object();
  Scatter cypresses;
  Scatter buildings;
  Scatter pines;   // conifers, in rows like the cypresses
  Scatter stands;  // grandstands facing the road
  std::vector<Lake> lakes;
  // Where the road has ground under it for the downward ray; empty: everywhere. Off the ground
  // the throttle only holds the car near 22, which keeps a demo lap at a steady speed.
  std::vector<Stretch> ground;
  // A lap driven by the car alone (the intro): it has no fault boxes, since such a car meets
  // them as obstacles.
  bool demo = false;
  // The race controller class on the scene's camera, and the object an intro's camera watches.
  std::string controller = "Engine";
  std::string target;
};

// Reads and checks a description; throws TrackError naming the field at fault. `expectedScene`
// (the description file's name) must match its "scene" when not empty.
TrackDescription ParseTrackDescription(const nlohmann::json& root,
                                       const std::string& expectedScene = "");

// The shortest run-up from the start to the finish line the track's controller allows: 6 units
// after the fly-in; without it, what the controller's fastest car needs to reach the line only
// a quarter of a second after the shortest lap. The longest is 24 units more.
double ShortestRunUp(const TrackDescription& track);
// How far the fastest car of a controller without the fly-in gets in `seconds` from the scene
// start, up to where its centre ray meets a marker; 0 after the fly-in or for a demo lap.
double NoFlyInReach(const TrackDescription& track, double seconds);

// The same with the centre line laid out, so the marker order around the lap can be checked:
// finish, checkpoint 1, checkpoint 2, fault boxes, start, then the finish again a short run-up on.
CentreLine CheckedCentreLine(const TrackDescription& track);

}  // namespace trackbuild
