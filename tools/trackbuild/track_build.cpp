// From a description file's text to a finished scene.
#include "track_build.h"

#include "track_error.h"
#include "track_map.h"
#include "track_scene.h"

namespace trackbuild {

namespace {

// Turns the JSON library's exceptions into TrackError, with `what` saying which of the two texts
// is at fault.
nlohmann::json ParseText(const std::string& text, const std::string& what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // parse errors and out-of-range numbers alike
    throw TrackError(what + " is not valid JSON: " + e.what());
  }
}

}  // namespace

BuiltTrack BuildTrack(const std::string& descriptionText, const std::string& partsText,
                      const std::string& expectedScene) {
  TrackDescription description =
      ParseTrackDescription(ParseText(descriptionText, "the track description"), expectedScene);
  // Returns the line already rebased on the car's start, so it must come before any object is laid
  // along it.
  CentreLine line = CheckedCentreLine(description);
  nlohmann::json objects = BuildTrackObjects(description, line);
  nlohmann::json parts = nlohmann::json::object();
  if (!partsText.empty()) {
    parts = ParseText(partsText, "the car parts file");
    if (!parts.is_object()) throw TrackError("the car parts file must hold one JSON object");
  }
  nlohmann::json scene = AssembleScene(description, objects, parts);
  // Edits the assembled scene in place, hence after AssembleScene, and only when parts were given.
  if (!partsText.empty()) AddTrackMap(description, line, scene);
  // The moves come last because the steps above still read these values.
  return {std::move(description), std::move(line), std::move(objects), std::move(scene)};
}

// An object with a collider and two children that have one each counts 3.
int CountColliders(const nlohmann::json& objects) {
  int count = 0;
  for (const nlohmann::json& o : objects) {
    if (o.contains("collider")) ++count;
    if (o.contains("children")) count += CountColliders(o.at("children"));
  }
  return count;
}

}  // namespace trackbuild
