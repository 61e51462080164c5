// Builds a track's road, walls, guide line and markers from one set of pieces, so they agree.
#include "track_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "json_shapes.h"
#include "scenery.h"
#include "track_error.h"

namespace trackbuild {

namespace {

using nlohmann::json;

std::string Numbered(const char* prefix, std::size_t index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03zu", index);
  return prefix + std::string(digits);
}

json BoxMesh(double sx, double sy, double sz, double cy, const std::string& material) {
  return {{"shape", "box"},
          {"size", Vec3(sx, sy, sz)},
          {"center", Vec3(0, cy, 0)},
          {"material", material}};
}

// A flat strip on the road (a plane, facing up) at `height` above it.
json FlatMesh(double width, double length, double height, const std::string& material) {
  return {{"shape", "plane"},
          {"size", Vec3(width, 0, length)},
          {"center", Vec3(0, height, 0)},
          {"material", material}};
}

// The racing line drawn over the guide line: thin, and above the edge lines and kerbs.
constexpr double kRacingLineWidth = 0.35;
constexpr double kRacingLineHeight = 0.03;
constexpr double kRacingLineShade = 0.8;  // of the road's colour

json BoxCollider(double sx, double sy, double sz, double cy) {
  return {{"size", Vec3(sx, sy, sz)}, {"center", Vec3(0, cy, 0)}};
}

// How far the ground collider reaches beside the line: past the walls, so the downward ray that
// looks 6 units ahead still finds ground when the car faces a wall.
double GroundHalfWidth(const TrackDescription& t) {
  return t.wallOffset + t.wallThickness + 8.0;
}

// Whether the piece from `distance` on for `length` reaches into one of the track's ground
// stretches.
bool HasGround(const TrackDescription& t, const CentreLine& line, double distance, double length) {
  if (t.ground.empty()) return true;
  for (const Stretch& s : t.ground) {
    const double stretch = line.Wrap(s.to - s.from);
    if (line.Wrap(distance - s.from) < stretch || line.Wrap(s.from - distance) < length)
      return true;
  }
  return false;
}

void AddPieces(const TrackDescription& t, const CentreLine& line, const std::vector<Piece>& pieces,
               json& road, json& walls, json& guide, json& edges) {
  std::size_t kerb = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];

    // The road surface carries the ground collider; its top is the road at y = 0.
    const GroundBox ground = StripAlong(p, 0.0, GroundHalfWidth(t));
    json r = PlacedObject(Numbered("Road", i), ground);
    // A flat top only: where mitred pieces overlap in a bend, the end face of a slab would meet
    // the neighbour's top at the same depth and show through it in dark specks.
    r["mesh"] = FlatMesh(t.roadWidth, StripAlong(p, 0.0, t.roadWidth / 2).length, 0.0, "Road");
    if (HasGround(t, line, p.startDistance, p.length))
      r["collider"] = BoxCollider(2 * GroundHalfWidth(t), 1.0, ground.length, -0.5);
    road.push_back(r);

    for (int side : {-1, 1}) {
      const GroundBox w =
          StripAlong(p, side * (t.wallOffset + t.wallThickness / 2), t.wallThickness / 2);
      json wall = PlacedObject(Numbered(side < 0 ? "WallL" : "WallR", i), w);
      wall["mesh"] = BoxMesh(t.wallThickness, t.wallHeight, w.length, t.wallHeight / 2, "Wall");
      wall["collider"] = BoxCollider(t.wallThickness, t.wallHeight, w.length, t.wallHeight / 2);
      walls.push_back(wall);
    }

    const GroundBox g = StripAlong(p, 0.0, GuideBand::kWidth / 2);
    json line = PlacedObject(Numbered(MarkerNames::Guide(t).c_str(), i), g);
    line["collider"] = BoxCollider(GuideBand::kWidth, GuideBand::kTop - GuideBand::kBottom,
                                   g.length, (GuideBand::kTop + GuideBand::kBottom) / 2);
    // The line the steering pulls towards, shown on the road as a faint racing line: opaque and
    // mitred like the road, so its pieces overlap instead of leaving gaps between them.
    line["mesh"] = FlatMesh(kRacingLineWidth, StripAlong(p, 0.0, kRacingLineWidth / 2).length,
                            kRacingLineHeight, "RacingLine");
    guide.push_back(line);

    // Red and white kerbs in the bends, a white edge line on the straights; drawn only.
    for (int side : {-1, 1}) {
      if (p.radius > 0.0 && t.kerbWidth > 0.0) {
        const GroundBox k = StripAlong(p, side * (t.roadWidth + t.kerbWidth) / 2, t.kerbWidth / 2);
        json o = PlacedObject(Numbered(side < 0 ? "KerbL" : "KerbR", i), k);
        // Flat like the road; red and white a little apart in height, so where neighbouring
        // pieces overlap one always lies on top.
        const bool red = kerb % 2 == 0;
        o["mesh"] =
            FlatMesh(t.kerbWidth, k.length, red ? 0.02 : 0.025, red ? "KerbRed" : "KerbWhite");
        edges.push_back(o);
      } else {
        const GroundBox l = StripAlong(p, side * (t.roadWidth / 2 - 0.4), 0.15);
        json o = PlacedObject(Numbered(side < 0 ? "LineL" : "LineR", i), l);
        o["mesh"] = FlatMesh(0.3, l.length, 0.01, "Line");
        edges.push_back(o);
      }
    }
    if (p.radius > 0.0) ++kerb;
  }
}

// A box across the road from wall to wall, with no mesh: the forward ray meets it.
json Marker(const std::string& name, const TrackDescription& t, const Pose& at) {
  json m = PlacedObject(name, {at.position, at.headingDegrees, 0.6});
  m["collider"] = BoxCollider(2 * t.wallOffset, kMarkerHeight, 0.6, kMarkerHeight / 2);
  return m;
}

// The chequered stripe on the road and a banner in the Italian colours over it; drawn only.
json FinishDecor(const TrackDescription& t, const Pose& at) {
  json decor = PlacedObject("FinishDecor", {at.position, at.headingDegrees, 0.0});
  json children = json::array();
  const int squares = std::max(2, static_cast<int>(std::round(t.roadWidth)));
  const double side = t.roadWidth / squares;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < squares; ++i) {
      json sq = {{"name", "FinishSquare"},
                 {"position", Vec3(-t.roadWidth / 2 + side * (i + 0.5), 0.012, side * (row - 0.5))},
                 {"static", true},
                 {"mesh",
                  {{"shape", "plane"},
                   {"size", Vec3(side, 0, side)},
                   {"material", (i + row) % 2 == 0 ? "FinishWhite" : "FinishBlack"}}}};
      children.push_back(sq);
    }
  }
  const double postX = t.wallOffset + t.wallThickness + 0.6;
  for (int s : {-1, 1}) {
    children.push_back({{"name", "FinishPost"},
                        {"position", Vec3(s * postX, 0, 0)},
                        {"static", true},
                        {"mesh",
                         {{"shape", "cylinder"},
                          {"size", Vec3(0.5, 7.0, 0.5)},
                          {"center", Vec3(0, 3.5, 0)},
                          {"material", "Post"}}}});
  }
  const char* flag[] = {"FlagGreen", "FlagWhite", "FlagRed"};
  const double third = 2 * postX / 3;
  for (int i = 0; i < 3; ++i) {
    children.push_back({{"name", "FinishBanner"},
                        {"position", Vec3(-postX + third * (i + 0.5), 6.0, 0)},
                        {"static", true},
                        {"mesh", BoxMesh(third, 1.4, 0.2, 0.0, flag[i])}});
  }
  decor["children"] = children;
  return decor;
}

json Group(const std::string& name, json children) {
  return {{"name", name}, {"static", true}, {"children", std::move(children)}};
}

void CollectMaterials(const json& objects, std::vector<std::pair<std::string, std::string>>& used) {
  for (const json& o : objects) {
    if (o.contains("mesh") && o.at("mesh").contains("material")) {
      used.emplace_back(o.value("name", std::string()),
                        o.at("mesh").at("material").get<std::string>());
    }
    if (o.contains("children")) CollectMaterials(o.at("children"), used);
  }
}

// Controls bound to "Engine", at any depth (the result panel's buttons are its children), are
// bound to the track's controller instead.
void BindControlsTo(const std::string& controller, json& objects) {
  const std::string engine = "Engine.";
  for (json& o : objects) {
    if (o.contains("children")) BindControlsTo(controller, o.at("children"));
    if (!o.contains("widget")) continue;
    for (auto& [key, binding] : o.at("widget").items()) {
      if (key.rfind("on", 0) != 0 || !binding.is_string()) continue;
      const std::string text = binding.get<std::string>();
      if (text.rfind(engine, 0) == 0) binding = controller + "." + text.substr(engine.size());
    }
  }
}

// The car parts carry the player's controller "Engine"; a track may name another. Its controls
// are bound to that class, and an intro's menu control skips the intro.
void FitController(const TrackDescription& t, json& objects) {
  BindControlsTo(t.controller, objects);
  for (json& o : objects) {
    if (o.contains("scripts")) {
      for (json& script : o.at("scripts")) {
        if (script.value("class", std::string()) != "Engine") continue;
        script["class"] = t.controller;
        if (!t.target.empty()) script["params"]["target"] = t.target;
      }
    }
    if (!o.contains("widget")) continue;
    const std::string name = o.value("name", std::string());
    if (t.demo && name == "ButtonMenu") {
      o["widget"]["text"] = "SKIP";
      o["widget"]["onClick"] = t.controller + ".Skip";
    }
    // Nobody drives the demo car: no pedal hints.
    if (t.demo && (name == "ImgAcceleratore" || name == "ImgFreno")) o["shown"] = false;
  }
  if (!t.demo) return;
  // What the demo is, over the lap it drives by itself.
  objects.push_back({{"name", "IntroCaption"},
                     {"widget",
                      {{"type", "label"},
                       {"text", "CALIBRATION LAP\nThe car drives itself to time this device"},
                       {"fontSize", 30},
                       {"align", "center"},
                       {"color", {1.0, 1.0, 1.0, 1.0}},
                       {"anchor", {0.5, 1.0}},
                       {"pivot", {0.5, 1.0}},
                       {"offset", {0, -40}},
                       {"size", {760, 90}}}}});
  // The logo shown at the end of the demo lap.
  objects.push_back({{"name", "ImageLogo"},
                     {"widget",
                      {{"type", "label"},
                       {"text", "TILTRACE"},
                       {"fontSize", 96},
                       {"align", "center"},
                       {"color", {1.0, 0.85, 0.1, 1.0}},
                       {"anchor", {0.5, 0.5}},
                       {"pivot", {0.5, 0.5}},
                       {"offset", {0, 150}},
                       {"size", {700, 120}}}}});
}

}  // namespace

json BuildTrackObjects(const TrackDescription& t, const CentreLine& line) {
  const std::vector<Piece> pieces = line.Pieces(t.maxArcStepDegrees);
  json road = json::array(), walls = json::array(), guide = json::array(), edges = json::array();
  AddPieces(t, line, pieces, road, walls, guide, edges);

  json objects = json::array();
  objects.push_back(Group("Strada", road));
  objects.push_back(Group("Muri", walls));
  objects.push_back(Group("Bordi", edges));
  objects.push_back(Group("Traiettoria", guide));

  const Pose finish = line.PoseAt(t.finish);
  objects.push_back(Marker(MarkerNames::Finish(t), t, finish));
  objects.push_back(Marker(MarkerNames::Check1(t), t, line.PoseAt(t.check1)));
  objects.push_back(Marker(MarkerNames::Check2(t), t, line.PoseAt(t.check2)));
  for (std::size_t i = 0; i < t.faultBoxes.size(); ++i) {
    objects.push_back(Marker(MarkerNames::FaultBox(t, i), t, line.PoseAt(t.faultBoxes[i])));
  }
  objects.push_back(FinishDecor(t, finish));

  // One wide plane of land under everything, drawn only.
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  for (const Piece& p : pieces) {
    minX = std::min(minX, p.from.position.x);
    maxX = std::max(maxX, p.from.position.x);
    minZ = std::min(minZ, p.from.position.z);
    maxZ = std::max(maxZ, p.from.position.z);
  }
  const double margin = 250.0;
  objects.push_back({{"name", "Terreno"},
                     {"position", Vec3((minX + maxX) / 2, -0.02, (minZ + maxZ) / 2)},
                     {"static", true},
                     {"mesh",
                      {{"shape", "plane"},
                       {"size", Vec3(maxX - minX + 2 * margin, 0, maxZ - minZ + 2 * margin)},
                       {"material", "Grass"}}}});
  AddScenery(t, line, objects);
  return objects;
}

json AssembleScene(const TrackDescription& t, const json& trackObjects, const json& parts) {
  json scene;
  json materials = t.materials;
  // Unless the track paints its own, the racing line is the road's surface a little darker.
  if (!materials.contains("RacingLine") && materials.contains("Road")) {
    json line = materials.at("Road");
    json color = line.value("color", json::array({1.0, 1.0, 1.0, 1.0}));
    for (std::size_t i = 0; color.is_array() && i < 3 && i < color.size(); ++i) {
      if (color[i].is_number()) color[i] = Rounded(color[i].get<double>() * kRacingLineShade);
    }
    line["color"] = color;
    materials["RacingLine"] = line;
  }
  if (parts.contains("materials")) {
    for (const auto& [name, m] : parts.at("materials").items()) {
      if (materials.contains(name)) {
        throw TrackError("material '" + name + "' is defined by both the track and the car parts");
      }
      materials[name] = m;
    }
  }
  json objects = trackObjects;
  if (parts.contains("objects")) {
    for (const json& o : parts.at("objects")) objects.push_back(o);
  }
  FitController(t, objects);
  std::vector<std::pair<std::string, std::string>> used;
  CollectMaterials(objects, used);
  for (const auto& [object, material] : used) {
    if (!materials.contains(material)) {
      throw TrackError("object '" + object + "' uses material '" + material +
                       "', which neither the track nor the car parts define");
    }
  }
  scene["materials"] = materials;
  scene["environment"] = t.environment;
  scene["objects"] = objects;
  return scene;
}

}  // namespace trackbuild
