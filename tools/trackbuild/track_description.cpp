// Reads a track description and refuses one whose parts could not work with the race's rays.
#include "track_description.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <sstream>

#include "lap_estimate.h"
#include "race/race_settings.h"
#include "track_error.h"

namespace trackbuild {

namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;

// Only a missing key gives the fallback; a key that is present but null or a string is refused. A
// value `j` that is not an object holds no keys, so it reads as if the key were missing.
double Number(const json& j, const char* key, double fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number()) throw TrackError(where + "'" + key + "' must be a number");
  return v.get<double>();
}

// The 0.0 passed on is never returned, because the key is known to be there.
double RequiredNumber(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key)) throw TrackError(where + "'" + key + "' is missing");
  return Number(j, key, 0.0, where);
}

// Returns a reference into `root`, so `root` must outlive it. The shared empty object is static
// for the same reason, and lets a missing block read as one where every key takes its default.
const json& Object(const json& root, const char* key) {
  static const json empty = json::object();
  if (!root.contains(key)) return empty;
  const json& v = root.at(key);
  if (!v.is_object()) throw TrackError(std::string("'") + key + "' must be an object");
  return v;
}

// `wallOffset` must already be checked, as arcs are measured against it. "straight" is looked for
// first, so a section holding both keys is read as a straight.
Section ReadSection(const json& s, std::size_t index, double wallOffset) {
  const std::string where = "path[" + std::to_string(index) + "]: ";
  if (!s.is_object()) throw TrackError(where + "each section is an object");
  if (s.contains("straight")) {
    Section straight;
    straight.length = Number(s, "straight", 0.0, where);
    if (!(straight.length > 0.0)) throw TrackError(where + "a straight needs a positive length");
    return straight;
  }
  if (s.contains("arc")) {
    Section arc;
    arc.turnDegrees = Number(s, "arc", 0.0, where);
    arc.radius = RequiredNumber(s, "radius", where);
    // A zero angle would also give the arc zero length.
    if (arc.turnDegrees == 0.0) throw TrackError(where + "an arc needs a non-zero angle");
    // A bend tighter than the walls' offset would fold its inner wall over itself.
    if (!(arc.radius > wallOffset + 1.0)) {
      std::ostringstream m;
      m << where << "radius " << arc.radius << " is too tight for walls " << wallOffset
        << " units from the centre line";
      throw TrackError(m.str());
    }
    // Arc length is radius times angle in radians: radius 20 over 90 degrees gives about 31.4. The
    // sign of the angle is dropped here, so bends either way have a positive length.
    arc.length = arc.radius * std::abs(arc.turnDegrees) * kPi / 180.0;
    return arc;
  }
  throw TrackError(where +
                   "a section is {\"straight\": length} or {\"arc\": degrees, \"radius\": r}");
}

// A missing key returns the Scatter with its own defaults. Once the key is there, both numbers are
// required and a spacing of zero is an error, not a way to switch the kind off.
Scatter ReadScatter(const json& scenery, const char* key) {
  Scatter s;
  if (!scenery.contains(key)) return s;
  const std::string where = std::string("scenery.") + key + ": ";
  s.spacing = RequiredNumber(scenery.at(key), "spacing", where);
  s.offset = RequiredNumber(scenery.at(key), "offset", where);
  if (!(s.spacing > 0.0)) throw TrackError(where + "'spacing' must be positive");
  return s;
}

}  // namespace

// Reads and checks in one pass and throws at the first fault. The order matters: the walls are
// settled before the path, whose arcs depend on them, and the controller before the fault boxes,
// whose rule depends on it. How the distances lie along the line is left to CheckedCentreLine,
// which has the line to measure them on.
TrackDescription ParseTrackDescription(const json& root, const std::string& expectedScene) {
  if (!root.is_object()) throw TrackError("a track description is one JSON object");
  TrackDescription t;
  t.scene = root.value("scene", std::string());
  if (t.scene.empty()) throw TrackError("'scene' (the scene name) is missing");
  // An empty `expectedScene` turns the name check off.
  if (!expectedScene.empty() && t.scene != expectedScene) {
    throw TrackError("'scene' is \"" + t.scene + "\" but the file is named for \"" + expectedScene +
                     "\"");
  }
  t.tag = root.value("tag", std::string());
  bool tagOk = t.tag.size() == 3;
  // The cast keeps bytes above 127 from reaching isalnum as negative values, for which its
  // behaviour is undefined. "AB1" passes; "A-1" and "AB" do not.
  for (char c : t.tag) tagOk = tagOk && std::isalnum(static_cast<unsigned char>(c));
  if (!tagOk)
    throw TrackError("'tag' must be three letters or digits (it ends the finish line's name)");

  const json& road = Object(root, "road");
  // Each field is its own fallback, so the defaults live in TrackDescription alone.
  t.roadWidth = Number(road, "width", t.roadWidth, "road: ");
  t.kerbWidth = Number(road, "kerbWidth", t.kerbWidth, "road: ");
  const json& walls = Object(root, "walls");
  t.wallOffset = Number(walls, "offset", t.wallOffset, "walls: ");
  t.wallHeight = Number(walls, "height", t.wallHeight, "walls: ");
  t.wallThickness = Number(walls, "thickness", t.wallThickness, "walls: ");
  t.maxArcStepDegrees =
      Number(Object(root, "sampling"), "maxArcStep", t.maxArcStepDegrees, "sampling: ");

  if (!(t.roadWidth > 0.0) || !(t.kerbWidth >= 0.0)) {
    throw TrackError("road: 'width' must be positive and 'kerbWidth' not negative");
  }
  // The offset is measured from the centre line, hence half the road: width 10 with kerbs of 1
  // needs an offset above 6.
  if (!(t.wallOffset > t.roadWidth / 2 + t.kerbWidth)) {
    throw TrackError("walls: 'offset' must leave the road and its kerbs inside the walls");
  }
  // The side rays start 15 units beside the car: between the walls the guide line stays in reach.
  if (!(t.wallOffset < RayHeights::kSideRayReach - 1.0)) {
    throw TrackError("walls: 'offset' must stay under 14, or a car at a wall loses the guide line");
  }
  // Walls must stop the forward ray yet let the side rays pass over them to the guide line.
  if (!(t.wallHeight >= RayHeights::kCentreRay + 0.2 &&
        t.wallHeight <= RayHeights::kSideRays - 0.5)) {
    throw TrackError(
        "walls: 'height' must lie between 1 and 2.5 (above the forward ray, below the side rays)");
  }
  if (!(t.wallThickness > 0.0)) throw TrackError("walls: 'thickness' must be positive");
  // The lower bound is excluded and the upper one allowed: 0.5 is refused, 30 is accepted.
  if (!(t.maxArcStepDegrees > 0.5 && t.maxArcStepDegrees <= 30.0)) {
    throw TrackError("sampling: 'maxArcStep' must lie between 0.5 and 30 degrees");
  }

  if (!root.contains("path") || !root.at("path").is_array()) {
    throw TrackError("'path' (the list of straights and arcs) is missing");
  }
  const json& path = root.at("path");
  for (std::size_t i = 0; i < path.size(); ++i)
    t.path.push_back(ReadSection(path[i], i, t.wallOffset));

  // Start may be left out and is then 0, the beginning of the path; the finish has no default.
  t.start = Number(root, "start", 0.0, "");
  t.finish = RequiredNumber(root, "finish", "");
  // The array and size tests come first, so the two entries are indexed only when they exist.
  if (!root.contains("checkpoints") || !root.at("checkpoints").is_array() ||
      root.at("checkpoints").size() != 2 || !root.at("checkpoints")[0].is_number() ||
      !root.at("checkpoints")[1].is_number()) {
    throw TrackError("'checkpoints' must list two distances");
  }
  t.check1 = root.at("checkpoints")[0].get<double>();
  t.check2 = root.at("checkpoints")[1].get<double>();
  t.demo = root.value("demo", false);
  // Checked before `value()` reads these keys, since it throws the JSON library's own type error
  // on a value that is not a string.
  if (root.contains("controller") && !root.at("controller").is_string())
    throw TrackError("'controller' names a race controller class");
  if (root.contains("target") && !root.at("target").is_string())
    throw TrackError("'target' names a scene object");
  t.controller = root.value("controller", std::string("Engine"));
  if (t.controller != "Engine" && t.controller != "EngineSpec" && t.controller != "EngineSpecial" &&
      t.controller != "Calibrazione") {
    throw TrackError("'controller' is one of Engine, EngineSpec, EngineSpecial, Calibrazione");
  }
  // Compares two yes/no answers, so it refuses both a demo lap with another controller and
  // Calibrazione without a demo lap.
  if ((t.controller == "Calibrazione") != t.demo) {
    throw TrackError("a demo lap, and only a demo lap, is driven by the controller Calibrazione");
  }
  t.target = root.value("target", std::string());
  if (t.demo && t.target.empty())
    throw TrackError("a demo lap names the 'target' its camera watches");

  // Only the player's controllers disqualify at a fault box; the others meet one as an obstacle
  // on the road.
  const bool disqualifies = t.controller == "Engine" || t.controller == "EngineSpec";
  // For EngineSpecial and Calibrazione a missing key or an empty list passes, while [120] is
  // refused. Engine and EngineSpec need the opposite: a list with at least one entry.
  if (!disqualifies) {
    if (root.contains("faultBoxes") &&
        !(root.at("faultBoxes").is_array() && root.at("faultBoxes").empty()))
      throw TrackError("a track driven by " + t.controller +
                       " has no 'faultBoxes': its car meets them as obstacles");
  } else if (!root.contains("faultBoxes") || !root.at("faultBoxes").is_array() ||
             root.at("faultBoxes").empty()) {
    throw TrackError("'faultBoxes' must list at least one distance");
  }
  // The empty default makes the loop run zero times for tracks that have no fault boxes.
  for (const json& f : root.value("faultBoxes", json::array())) {
    if (!f.is_number()) throw TrackError("'faultBoxes' holds distances (numbers)");
    t.faultBoxes.push_back(f.get<double>());
  }

  // Only checked to be objects here; their contents are not looked into.
  t.environment = Object(root, "environment");
  t.materials = Object(root, "materials");
  const json& scenery = Object(root, "scenery");
  t.cypresses = ReadScatter(scenery, "cypresses");
  t.buildings = ReadScatter(scenery, "buildings");
  t.pines = ReadScatter(scenery, "pines");
  t.stands = ReadScatter(scenery, "stands");
  if (scenery.contains("lakes")) {
    if (!scenery.at("lakes").is_array()) throw TrackError("scenery.lakes: a list of lakes");
    for (const json& l : scenery.at("lakes")) {
      // A lake too near the road is not an error here; PlaceLakes leaves it out of the scene.
      const Lake lake{RequiredNumber(l, "along", "scenery.lakes: "),
                      RequiredNumber(l, "side", "scenery.lakes: "),
                      RequiredNumber(l, "radius", "scenery.lakes: ")};
      if (!(lake.radius > 0.0)) throw TrackError("scenery.lakes: 'radius' must be positive");
      t.lakes.push_back(lake);
    }
  }
  if (root.contains("ground")) {
    const json& g = root.at("ground");
    if (!g.is_array()) throw TrackError("'ground' lists stretches [from, to]");
    for (const json& s : g) {
      // Only the shape of each pair is checked, not the order or range of its two distances.
      if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
        throw TrackError("'ground' lists stretches [from, to]");
      t.ground.push_back({s[0].get<double>(), s[1].get<double>()});
    }
  }
  return t;
}

namespace {

// Without the fly-in the lap clock runs from the car's standing start: the fastest car of the
// controller's setup table must not reach the finish line within the shortest lap, with this
// margin, or its first crossing starts no race clock and a whole lap is driven untimed.
constexpr double kNoFlyInRunUpMarginSeconds = 0.25;
// A checkpoint counts only 4 s after the scene start; met sooner, the first lap is lost.
constexpr double kNoFlyInCheckpointSeconds = 4.25;

// The last return serves "Engine", the one name left over, since ParseTrackDescription lets just
// four names through.
const race::RaceSettings& ControllerSettings(const std::string& controller) {
  if (controller == "EngineSpec") return race::kRaisedRaySettings;
  if (controller == "EngineSpecial") return race::kHiddenTrackSettings;
  if (controller == "Calibrazione") return race::kIntroLapSettings;
  return race::kTrackRaceSettings;
}

}  // namespace

// How far along the track the fastest standing-start car can trigger a marker within `seconds`.
// Zero means no limit applies, because the controller has a fly-in or the lap is a demo; the
// callers' minimum distances then fall back to 6 for the run-up and 0 for the first checkpoint.
double NoFlyInReach(const TrackDescription& track, double seconds) {
  const race::RaceSettings& settings = ControllerSettings(track.controller);
  // A demo lap's fixed car starts off the ground; its own test holds its crossings.
  if (settings.flyInLength > 0.0f || track.demo) return 0.0;
  double farthest = 0.0;
  for (int level = 0; level <= 5; ++level) {
    // Takes the largest distance over all six levels, so it does not rely on the highest level
    // being the quickest. The cars come from the controller's own setup table.
    farthest =
        std::max(farthest, StandingStartDistance(SetupLevel(level, *settings.setupTable), seconds));
  }
  // The centre ray meets a marker this far ahead of the car's origin.
  return farthest + settings.centreRayOrigin.z + settings.centreHitBelow;
}

namespace {

// A shortest lap of 10 s would give 10.25 s.
double NoFlyInRunUpSeconds(const TrackDescription& track) {
  return std::chrono::duration<double>(ControllerSettings(track.controller).shortestLap).count() +
         kNoFlyInRunUpMarginSeconds;
}

}  // namespace

// Rounded up to whole units and never under 6: a reach of 31.2 gives 32, and a reach of 0 gives 6.
// CheckedCentreLine then accepts a run-up from this value to 24 units more.
double ShortestRunUp(const TrackDescription& track) {
  return std::max(6.0, std::ceil(NoFlyInReach(track, NoFlyInRunUpSeconds(track))));
}

// Checks that the markers come in an order the race can count, then moves the line's origin to the
// start. Example on a 400-unit lap with start 0 and finish 20: the run-up is 20, checkpoints at
// 120 and 250 lie 100 and 230 past the finish, and the start lies 380 past it, so the order holds.
CentreLine CheckedCentreLine(const TrackDescription& track) {
  CentreLine line(track.path);
  // Every marker as a distance run from the finish line, in driving order.
  auto fromFinish = [&](double d) { return line.Wrap(d - track.finish); };
  // Wrapped, so a finish line just past the end of the path still measures as a short run-up from
  // a start near its end.
  const double runUp = line.Wrap(track.finish - track.start);
  const double shortest = ShortestRunUp(track);
  if (runUp < shortest || runUp > shortest + 24.0) {
    std::ostringstream m;
    m << "the finish line lies " << runUp
      << " units ahead of the start; give the car a short run-up of " << shortest << " to "
      << shortest + 24.0 << " units";
    // Above 6 the minimum can only have come from NoFlyInReach, so the reason is added just for
    // controllers without a fly-in.
    if (shortest > 6.0) {
      m << " (" << track.controller << " has no fly-in: its fastest car must take more than "
        << NoFlyInRunUpSeconds(track) << " s to reach the line, or the first crossing is no lap)";
    }
    throw TrackError(m.str());
  }
  const double c1 = fromFinish(track.check1);
  const double c2 = fromFinish(track.check2);
  const double startRun = fromFinish(track.start);
  // The strict comparisons also refuse a checkpoint on the finish line itself, or two at the same
  // place.
  if (!(c1 > 0.0 && c1 < c2 && c2 < startRun)) {
    throw TrackError("the checkpoints must follow the finish line in order, before the start");
  }
  // Measured from the start and not from the finish, because the time runs from where the car
  // stands. With a fly-in or a demo lap this is 0 and the check below passes.
  const double firstCheckpoint = std::ceil(NoFlyInReach(track, kNoFlyInCheckpointSeconds));
  if (line.Wrap(track.check1 - track.start) < firstCheckpoint) {
    std::ostringstream m;
    m << "checkpoint 1 lies " << line.Wrap(track.check1 - track.start) << " units from the start; "
      << track.controller
      << " has no fly-in and a checkpoint counts only 4 s after the scene start: place it at least "
      << firstCheckpoint << " units on, or the fastest car's first lap does not count";
    throw TrackError(m.str());
  }
  for (double f : track.faultBoxes) {
    // In the 400-unit example a box at 370 lies 350 past the finish and is accepted, as that is
    // between 230 and 376; one at 398 lies 378 past it and is refused.
    const double fb = fromFinish(f);
    // Behind the car, out of the forward ray's reach when it stands at the start.
    if (!(fb > c2 && fb < startRun - 4.0)) {
      throw TrackError(
          "each fault box must lie between checkpoint 2 and at least 4 units behind the start");
    }
  }
  // Done last, once all checks have passed; BuildTrack lays its objects along the line returned
  // here, so they share the start as origin.
  line.RebaseAt(track.start);
  return line;
}

}  // namespace trackbuild
