// The race HUD's small map of the track, framed as the track's picture is drawn.
#include "track_map.h"

#include <sstream>
#include <string>

#include "track_picture.h"

namespace trackbuild {

namespace {

using json = nlohmann::json;

constexpr double kMapSize = 170.0;  // reference pixels, under the time panel on the right
constexpr double kDotSize = 14.0;

std::string Number(double value) {
  std::ostringstream out;
  out.precision(9);
  out << value;
  return out.str();
}

}  // namespace

void AddTrackMap(const TrackDescription& t, const CentreLine& line, json& scene) {
  if (t.demo || !scene.contains("objects")) return;
  const TrackPicture frame = FrameTrackPicture(t, line);
  json& objects = scene.at("objects");
  json map = {{"name", "TrackMap"},
              {"widget",
               {{"type", "image"},
                {"picture", "pictures/track-" + t.scene + ".png"},
                {"anchor", {1, 0}},
                {"pivot", {1, 0}},
                {"offset", {-14, 160}},
                {"size", {kMapSize, kMapSize}},
                {"tint", {1, 1, 1, 0.85}}}}};
  // The dot's offset is set every frame from the car's position; same anchor as the map.
  json dot = {{"name", "TrackMapDot"},
              {"widget",
               {{"type", "image"},
                {"picture", "builtin:rounded"},
                {"anchor", {1, 0}},
                {"pivot", {0.5, 0.5}},
                {"offset", {-14 - kMapSize / 2, 160 + kMapSize / 2}},
                {"size", {kDotSize, kDotSize}},
                {"tint", {1, 0.8, 0.22, 1}}}}};
  auto before = objects.end();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if (it->value("name", std::string()) == "ButtonMenu") before = it;
  }
  before = objects.insert(before, std::move(dot));
  objects.insert(before, std::move(map));
  for (json& o : objects) {
    if (!o.contains("scripts")) continue;
    for (json& script : o.at("scripts")) {
      if (script.value("class", std::string()) != t.controller) continue;
      json& params = script["params"];
      params["mapLeft"] = Number(frame.topLeft.x);
      params["mapTop"] = Number(frame.topLeft.z);
      params["mapScale"] = Number(frame.scale);
      params["mapPixels"] = std::to_string(frame.width);
    }
  }
}

}  // namespace trackbuild
