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

json Pine(int index, Point2 at) {
  // A conifer: a trunk under three shrinking tiers, a little taller or shorter by its number.
  const double height = 8.0 + (index * 5 % 4) * 1.1;
  json tree = CylinderPart("", 3.6, height * 0.3, height * 0.2, "Pine");
  tree["name"] = Numbered("Pino", index);
  tree["position"] = Vec3(at.x, 0, at.z);
  tree["children"] =
      json::array({CylinderPart("Tronco", 0.45, height * 0.25, 0.0, "Trunk"),
                   CylinderPart("Palco", 2.6, height * 0.28, height * 0.45, "Pine"),
                   CylinderPart("Cima", 1.4, height * 0.3, height * 0.7, "PineTop")});
  return tree;
}

// A grandstand beside the road: stepped tiers of seats facing the line, under a roof on posts.
json Stand(int index, Point2 at, double heading, int side, double length) {
  json parts = json::array();
  const double depth = 2.2;
  for (int tier = 0; tier < 4; ++tier) {
    const double height = 1.0 + tier * 1.1;
    // Seen from the road the tiers climb away from it.
    const double x = side * (tier * depth + depth / 2);
    parts.push_back({{"name", "Gradino"},
                     {"position", Vec3(x, 0, 0)},
                     {"static", true},
                     {"mesh",
                      {{"shape", "box"},
                       {"size", Vec3(depth, height, length)},
                       {"center", Vec3(0, height / 2, 0)},
                       {"material", tier % 2 == 0 ? "Stand" : "Crowd"}}}});
  }
  parts.push_back({{"name", "Tettoia"},
                   {"position", Vec3(side * 2 * depth, 7.2, 0)},
                   {"static", true},
                   {"mesh",
                    {{"shape", "box"},
                     {"size", Vec3(4 * depth + 1.0, 0.3, length + 1.0)},
                     {"material", "StandRoof"}}}});
  return {{"name", Numbered("Tribuna", index)},
          {"position", Vec3(at.x, 0, at.z)},
          {"rotation", Vec3(0, heading, 0)},
          {"static", true},
          {"children", parts}};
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
  if (t.stands.spacing > 0.0) {
    // Stands go beside straights only, where the crowd sees the cars go by flat out.
    json stands = json::array();
    int index = 0;
    const double length = 24.0;
    for (double d = t.stands.spacing / 2; d < line.Length(); d += t.stands.spacing) {
      if (line.RadiusAt(d - length / 2) > 0.0 || line.RadiusAt(d + length / 2) > 0.0) continue;
      const Pose pose = line.PoseAt(d);
      for (int side : {-1, 1}) {
        const Point2 p = pose.Offset(side * t.stands.offset);
        const Point2 far = pose.Offset(side * (t.stands.offset + 9.0));
        const Point2 ends[] = {pose.Offset(side * t.stands.offset, length / 2),
                               pose.Offset(side * t.stands.offset, -length / 2)};
        bool clear =
            Nearest(samples, p) >= wallOuter + 1.0 && Nearest(samples, far) >= wallOuter + 1.0;
        for (const Point2& e : ends) clear = clear && Nearest(samples, e) >= wallOuter + 1.0;
        if (!clear || !clearOfOthers(p, length)) continue;
        stands.push_back(Stand(index++, p, pose.headingDegrees, side, length));
        taken.push_back(p);
      }
    }
    objects.push_back({{"name", "Tribune"}, {"static", true}, {"children", stands}});
  }
  if (!t.lakes.empty()) {
    json lakes = json::array();
    int index = 0;
    for (const Lake& lake : t.lakes) {
      const Point2 p = line.PoseAt(lake.along).Offset(lake.side);
      // A lake never reaches the road: one drawn over it would hide the track.
      if (Nearest(samples, p) < wallOuter + 3.0 + lake.radius) continue;
      lakes.push_back({{"name", Numbered("Lago", index++)},
                       {"position", Vec3(p.x, 0, p.z)},
                       {"static", true},
                       {"mesh",
                        {{"shape", "cylinder"},
                         {"size", Vec3(2 * lake.radius, 0.04, 2 * lake.radius)},
                         {"center", Vec3(0, 0.0, 0)},
                         {"material", "Water"}}}});
      taken.push_back(p);
    }
    objects.push_back({{"name", "Laghi"}, {"static", true}, {"children", lakes}});
  }
  if (t.pines.spacing > 0.0) {
    json pines = json::array();
    int index = 0;
    for (double d = 0.0; d < line.Length(); d += t.pines.spacing) {
      const Pose pose = line.PoseAt(d);
      for (int side : {-1, 1}) {
        for (double row : {0.0, 7.0}) {  // two rows deep: a forest, not a hedge
          const Point2 p = pose.Offset(side * (t.pines.offset + row), row * 0.5);
          if (Nearest(samples, p) < wallOuter + 2.5 || !clearOfOthers(p, 5.0)) continue;
          bool inLake = false;
          for (const Lake& lake : t.lakes) {
            const Point2 c = line.PoseAt(lake.along).Offset(lake.side);
            inLake = inLake || std::hypot(c.x - p.x, c.z - p.z) < lake.radius + 2.0;
          }
          if (inLake) continue;
          pines.push_back(Pine(index++, p));
          taken.push_back(p);
        }
      }
    }
    objects.push_back({{"name", "Pini"}, {"static", true}, {"children", pines}});
  }
  objects.push_back({{"name", "Case"}, {"static", true}, {"children", houses}});
  objects.push_back({{"name", "Cipressi"}, {"static", true}, {"children", trees}});
}

}  // namespace trackbuild
