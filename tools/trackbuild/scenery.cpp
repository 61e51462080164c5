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

json RoundPart(const char* shape, const char* name, double diameter, double height, double bottom,
               const char* material) {
  return {{"name", name},
          {"static", true},
          {"mesh",
           {{"shape", shape},
            {"size", Vec3(diameter, height, diameter)},
            {"center", Vec3(0, bottom + height / 2, 0)},
            {"material", material}}}};
}

json CylinderPart(const char* name, double diameter, double height, double bottom,
                  const char* material) {
  return RoundPart("cylinder", name, diameter, height, bottom, material);
}

json ConePart(const char* name, double diameter, double height, double bottom,
              const char* material) {
  return RoundPart("cone", name, diameter, height, bottom, material);
}

json Cypress(int index, Point2 at) {
  // Trees vary a little in height, by their number, so a row does not look stamped.
  const double height = 7.0 + (index * 7 % 5) * 0.6;
  // A slim flame on a bare trunk: a narrow foot, a column widest a third of the way up, and a
  // long cone to a point.
  const double base = 1.0;
  json tree = CylinderPart("", 1.6, height * 0.3, base + height * 0.12, "Cypress");
  tree["name"] = Numbered("Cipresso", index);
  tree["position"] = Vec3(at.x, 0, at.z);
  tree["children"] =
      json::array({CylinderPart("Tronco", 0.35, base + 0.2, 0.0, "Trunk"),
                   CylinderPart("ChiomaBassa", 1.25, height * 0.12, base, "Cypress"),
                   ConePart("Punta", 1.6, height * 0.58, base + height * 0.42, "Cypress")});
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
  // A conifer: a trunk under three shrinking, overlapping tiers of branches, a little taller or
  // shorter by its number.
  const double height = 8.0 + (index * 5 % 4) * 1.1;
  json tree = ConePart("", 4.0, height * 0.42, height * 0.18, "Pine");
  tree["name"] = Numbered("Pino", index);
  tree["position"] = Vec3(at.x, 0, at.z);
  tree["children"] = json::array({CylinderPart("Tronco", 0.45, height * 0.25, 0.0, "Trunk"),
                                  ConePart("Palco", 3.0, height * 0.36, height * 0.42, "Pine"),
                                  ConePart("Cima", 1.9, height * 0.32, height * 0.68, "PineTop")});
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

namespace {

// Where scenery may still go: clear of the line by the walls plus a margin, clear of what is
// already placed, and out of the lakes.
class Placer {
 public:
  Placer(const TrackDescription& t, const CentreLine& line)
      : samples_(Samples(line)), wallOuter_(t.wallOffset + t.wallThickness) {
    for (const Lake& lake : t.lakes) {
      lakes_.push_back({line.PoseAt(lake.along).Offset(lake.side), lake.radius});
    }
  }
  double WallOuter() const { return wallOuter_; }
  double FromLine(Point2 p) const { return Nearest(samples_, p); }
  bool Free(Point2 p, double roadMargin, double spacing) const {
    if (FromLine(p) < wallOuter_ + roadMargin) return false;
    for (const Point2& q : taken_) {
      if (std::hypot(q.x - p.x, q.z - p.z) < spacing) return false;
    }
    for (const auto& [centre, radius] : lakes_) {
      if (std::hypot(centre.x - p.x, centre.z - p.z) < radius + 2.0) return false;
    }
    return true;
  }
  void Take(Point2 p) { taken_.push_back(p); }

 private:
  std::vector<Point2> samples_;
  double wallOuter_;
  std::vector<Point2> taken_;
  std::vector<std::pair<Point2, double>> lakes_;
};

// Stands go beside straights only, where the crowd sees the cars go by flat out.
json PlaceStands(const Scatter& stands, const CentreLine& line, Placer& placer) {
  json placed = json::array();
  if (!(stands.spacing > 0.0)) return placed;
  const double length = 24.0, depth = 9.0;
  int index = 0;
  for (double d = stands.spacing / 2; d < line.Length(); d += stands.spacing) {
    if (line.RadiusAt(d - length / 2) > 0.0 || line.RadiusAt(d + length / 2) > 0.0) continue;
    const Pose pose = line.PoseAt(d);
    for (int side : {-1, 1}) {
      // Its four corners and its middle must all be clear.
      const Point2 footprint[] = {pose.Offset(side * stands.offset, length / 2),
                                  pose.Offset(side * stands.offset, -length / 2),
                                  pose.Offset(side * (stands.offset + depth), length / 2),
                                  pose.Offset(side * (stands.offset + depth), -length / 2),
                                  pose.Offset(side * (stands.offset + depth / 2))};
      bool clear = true;
      for (const Point2& corner : footprint) clear = clear && placer.Free(corner, 1.0, 0.0);
      if (!clear || !placer.Free(footprint[4], 1.0, length)) continue;
      placed.push_back(
          Stand(index++, pose.Offset(side * stands.offset), pose.headingDegrees, side, length));
      for (const Point2& corner : footprint) placer.Take(corner);
    }
  }
  return placed;
}

// A lake never reaches the road: one drawn over it would hide the track.
json PlaceLakes(const std::vector<Lake>& lakes, const CentreLine& line, const Placer& placer) {
  json placed = json::array();
  int index = 0;
  for (const Lake& lake : lakes) {
    const Point2 p = line.PoseAt(lake.along).Offset(lake.side);
    if (placer.FromLine(p) < placer.WallOuter() + 3.0 + lake.radius) continue;
    placed.push_back({{"name", Numbered("Lago", index++)},
                      {"position", Vec3(p.x, 0, p.z)},
                      {"static", true},
                      {"mesh",
                       {{"shape", "cylinder"},
                        {"size", Vec3(2 * lake.radius, 0.04, 2 * lake.radius)},
                        {"material", "Water"}}}});
  }
  return placed;
}

json PlaceHouses(const Scatter& buildings, const CentreLine& line, Placer& placer) {
  json placed = json::array();
  if (!(buildings.spacing > 0.0)) return placed;
  int index = 0;
  for (double d = buildings.spacing / 2; d < line.Length(); d += buildings.spacing) {
    const Pose pose = line.PoseAt(d);
    for (int side : {-1, 1}) {
      const double width = 7.0 + (index * 37 % 5);
      const double depth = 6.0 + (index * 53 % 4);
      const double reach = std::hypot(width, depth) / 2;
      const Point2 p = pose.Offset(side * (buildings.offset + depth / 2));
      if (!placer.Free(p, 3.0 + reach, 2 * reach)) {
        ++index;
        continue;
      }
      placed.push_back(House(index++, p, pose.headingDegrees, width, depth));
      placer.Take(p);
    }
  }
  return placed;
}

// Trees in rows along the line, `rows` deep (each row further out and a little ahead).
template <typename MakeTree>
json PlaceTrees(const Scatter& trees, int rows, double roadMargin, double spacing,
                const CentreLine& line, Placer& placer, MakeTree makeTree) {
  json placed = json::array();
  if (!(trees.spacing > 0.0)) return placed;
  int index = 0;
  for (double d = 0.0; d < line.Length(); d += trees.spacing) {
    const Pose pose = line.PoseAt(d);
    for (int side : {-1, 1}) {
      for (int row = 0; row < rows; ++row) {
        const Point2 p = pose.Offset(side * (trees.offset + 7.0 * row), 3.5 * row);
        if (!placer.Free(p, roadMargin, spacing)) continue;
        placed.push_back(makeTree(index++, p));
        placer.Take(p);
      }
    }
  }
  return placed;
}

json Group(const char* name, json children) {
  return {{"name", name}, {"static", true}, {"children", std::move(children)}};
}

}  // namespace

void AddScenery(const TrackDescription& t, const CentreLine& line, json& objects) {
  Placer placer(t, line);
  // Big things first, so rows of trees fill in round them.
  if (t.stands.spacing > 0.0)
    objects.push_back(Group("Tribune", PlaceStands(t.stands, line, placer)));
  if (!t.lakes.empty()) objects.push_back(Group("Laghi", PlaceLakes(t.lakes, line, placer)));
  objects.push_back(Group("Case", PlaceHouses(t.buildings, line, placer)));
  objects.push_back(Group("Cipressi", PlaceTrees(t.cypresses, 1, 2.0, 6.0, line, placer, Cypress)));
  if (t.pines.spacing > 0.0) {
    // Two rows deep: a forest, not a hedge.
    objects.push_back(Group("Pini", PlaceTrees(t.pines, 2, 2.5, 5.0, line, placer, Pine)));
  }
}

}  // namespace trackbuild
