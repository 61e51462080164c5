// Places cypresses and houses beside a track, outside its walls.
#include "scenery.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "json_shapes.h"

namespace trackbuild {

namespace {

using nlohmann::json;

std::vector<Point2> Samples(const CentreLine& line) {
  std::vector<Point2> points;
  for (double d = 0.0; d < line.Length(); d += 1.0) points.push_back(line.PoseAt(d).position);
  return points;
}

double Nearest(const std::vector<Point2>& samples, Point2 p) {
  double best = 1e30;
  for (const Point2& s : samples) best = std::min(best, std::hypot(s.x - p.x, s.z - p.z));
  return best;
}

std::string Numbered(const char* prefix, int index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", index);
  return prefix + std::string(digits);
}

json CylinderPart(const char* name, double diameter, double height, double bottom,
                  const char* material) {
  return {{"name", name},
          {"static", true},
          {"mesh",
           {{"shape", "cylinder"},
            {"size", Vec3(diameter, height, diameter)},
            {"center", Vec3(0, bottom + height / 2, 0)},
            {"material", material}}}};
}

json Cypress(int index, Point2 at) {
  // Trees vary a little in height, by their number, so a row does not look stamped.
  const double height = 7.0 + (index * 7 % 5) * 0.6;
  // A slim spindle: stacked drums, widest a third of the way up, tapering to a point.
  const double base = 1.0;
  json tree = CylinderPart("", 1.7, height * 0.4, base + height * 0.15, "Cypress");
  tree["name"] = Numbered("Cipresso", index);
  tree["position"] = Vec3(at.x, 0, at.z);
  tree["children"] =
      json::array({CylinderPart("Tronco", 0.35, base + 0.2, 0.0, "Trunk"),
                   CylinderPart("ChiomaBassa", 1.25, height * 0.15, base, "Cypress"),
                   CylinderPart("ChiomaAlta", 1.2, height * 0.3, base + height * 0.55, "Cypress"),
                   CylinderPart("Punta", 0.6, height * 0.15, base + height * 0.85, "Cypress")});
  return tree;
}

json House(int index, Point2 at, double heading, double width, double depth) {
  static const char* walls[] = {"HouseOchre", "HouseCream", "HouseRose"};
  const double height = 4.5 + (index * 3 % 4) * 1.2;
  return {{"name", Numbered("Casa", index)},
          {"position", Vec3(at.x, 0, at.z)},
          {"rotation", Vec3(0, heading, 0)},
          {"static", true},
          {"mesh",
           {{"shape", "box"},
            {"size", Vec3(width, height, depth)},
            {"center", Vec3(0, height / 2, 0)},
            {"material", walls[index % 3]}}},
          {"children", json::array({{{"name", "Tetto"},
                                     {"static", true},
                                     {"mesh",
                                      {{"shape", "box"},
                                       {"size", Vec3(width + 0.6, 0.5, depth + 0.6)},
                                       {"center", Vec3(0, height + 0.25, 0)},
                                       {"material", "Roof"}}}}})}};
}

}  // namespace

double DistanceToLine(const CentreLine& line, Point2 point) {
  return Nearest(Samples(line), point);
}

void AddScenery(const TrackDescription& t, const CentreLine& line, json& objects) {
  const std::vector<Point2> samples = Samples(line);
  const double wallOuter = t.wallOffset + t.wallThickness;
  json trees = json::array();
  json houses = json::array();
  std::vector<Point2> taken;
  auto clearOfOthers = [&](Point2 p, double radius) {
    for (const Point2& q : taken) {
      if (std::hypot(q.x - p.x, q.z - p.z) < radius) return false;
    }
    return true;
  };

  if (t.buildings.spacing > 0.0) {
    int index = 0;
    for (double d = t.buildings.spacing / 2; d < line.Length(); d += t.buildings.spacing) {
      const Pose pose = line.PoseAt(d);
      for (int side : {-1, 1}) {
        const double width = 7.0 + (index * 37 % 5);
        const double depth = 6.0 + (index * 53 % 4);
        const double reach = std::hypot(width, depth) / 2;
        const Point2 p = pose.Offset(side * (t.buildings.offset + depth / 2));
        if (Nearest(samples, p) < wallOuter + 3.0 + reach || !clearOfOthers(p, 2 * reach)) {
          ++index;
          continue;
        }
        houses.push_back(House(index++, p, pose.headingDegrees, width, depth));
        taken.push_back(p);
      }
    }
  }
  if (t.cypresses.spacing > 0.0) {
    int index = 0;
    for (double d = 0.0; d < line.Length(); d += t.cypresses.spacing) {
      const Pose pose = line.PoseAt(d);
      for (int side : {-1, 1}) {
        const Point2 p = pose.Offset(side * t.cypresses.offset);
        if (Nearest(samples, p) < wallOuter + 2.0 || !clearOfOthers(p, 6.0)) continue;
        trees.push_back(Cypress(index++, p));
        taken.push_back(p);
      }
    }
  }
  objects.push_back({{"name", "Case"}, {"static", true}, {"children", houses}});
  objects.push_back({{"name", "Cipressi"}, {"static", true}, {"children", trees}});
}

}  // namespace trackbuild
