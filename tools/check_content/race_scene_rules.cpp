// The race controller binds these names when its scene starts; a lookup finds shown objects only.
#include "race_scene_rules.h"

#include <map>

namespace checkcontent {

namespace {

using nlohmann::json;

// Checks a scene's JSON without running it. One walk of the object tree files the objects by name
// with their visibility, and the later steps look things up in that index: first the controller
// script, then the named objects of the rule table, the controller's own parts and materials, and
// last the track objects. Problems are listed in that order, and a scene object without a
// controller gives none. The index holds pointers into the caller's JSON, which must stay alive
// and unchanged during the check.
struct Found {
  const json* object = nullptr;
  bool shown = false;  // the object and every ancestor shown at scene start
};

// Visibility passes down: under a parent with shown false, a child with shown true is still stored
// as hidden. Entries that are not objects are skipped, and an object without a name is filed under
// the empty string. Duplicate names are all kept, in the order the walk meets them.
void Collect(const json& objects, bool parentShown, std::multimap<std::string, Found>& byName) {
  if (!objects.is_array()) return;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    const bool shown = parentShown && o.value("shown", true);
    byName.insert({o.value("name", std::string()), {&o, shown}});
    if (o.contains("children")) Collect(o.at("children"), shown, byName);
  }
}

// The part an object must carry to satisfy a rule; Object asks for nothing beyond being shown.
enum class Needs { Object, Mesh, Audio, Label, Button, Image };

struct Rule {
  const char* name;
  Needs needs;
  const char* why;
};

// The names bound at scene start, with what the controller does with each.
const Rule kRules[] = {
    {"supercar", Needs::Audio, "the car, carrying the engine sound"},
    {"Telaio", Needs::Object, "the chassis the setup lowers and the steering rolls"},
    {"RuoteStd", Needs::Object, "the standard wheels"},
    {"ruoteGrosse", Needs::Object, "the big wheels"},
    {"bodyKit", Needs::Mesh, "the body kit, repainted by career stage"},
    {"spoiler", Needs::Mesh, "the rear wing, repainted by career stage"},
    {"scarico", Needs::Object, "the exhaust the setup shows or hides"},
    {"panda", Needs::Mesh, "the car body, repainted by career stage"},
    {"Ombra", Needs::Object, "the shadow"},
    {"ImgWin", Needs::Image, "the win picture"},
    {"ImgLose", Needs::Image, "the lose picture"},
    {"Botta", Needs::Audio, "the impact sound"},
    {"ButtonAcc", Needs::Button, "the accelerator pedal"},
    {"ButtonFre", Needs::Button, "the brake pedal"},
    {"speedo", Needs::Label, "the speedometer"},
    {"LimitTime", Needs::Label, "the time limit"},
    {"TotTime", Needs::Label, "the race time"},
    {"LapTime", Needs::Label, "the lap time"},
    {"TempoPrev", Needs::Label, "the previous lap"},
    {"TempoBest", Needs::Label, "the best lap"},
    {"TextLap", Needs::Label, "the lap counter"},
    {"TextResults", Needs::Label, "the race result"},
    {"NetSaveResults", Needs::Label, "the online save status"},
    {"ImgAcceleratore", Needs::Object, "the accelerator hint"},
    {"ImgFreno", Needs::Object, "the brake hint"},
};

// Each must be a string in the controller's params that is also a key in the scene's materials.
const char* kMaterialParams[] = {"ColYellow",     "ColGray",         "SkinYellow",     "SkinGray",
                                 "SkinMartPanda", "SkinMartBodyKit", "SkinMartSpoiler"};

bool HasWidget(const json& o, const char* type) {
  return o.contains("widget") && o.at("widget").value("type", std::string()) == type;
}

// Gives an empty string when the object has the part, otherwise the end of a sentence that the
// caller puts after the name, as in: 'speedo' (the speedometer) is not a label.
std::string Missing(const Rule& r, const json& o) {
  switch (r.needs) {
    case Needs::Object:
      return "";
    case Needs::Mesh:
      return o.contains("mesh") ? "" : "has no mesh";
    case Needs::Audio:
      return o.contains("audio") ? "" : "has no audio source";
    case Needs::Label:
      return HasWidget(o, "label") ? "" : "is not a label";
    case Needs::Button:
      return HasWidget(o, "button") ? "" : "is not a button";
    case Needs::Image:
      return HasWidget(o, "image") ? "" : "is not an image";
  }
  return "";
}

// Returns the first script with one of the four classes below, or null. The loop takes references,
// so the pointer leads into the scene's own JSON and not to a copy.
const json* EngineScript(const json& o) {
  if (!o.contains("scripts") || !o.at("scripts").is_array()) return nullptr;
  for (const json& s : o.at("scripts")) {
    if (!s.is_object()) continue;
    const std::string name = s.value("class", std::string());
    if (name == "Engine" || name == "EngineSpec" || name == "EngineSpecial" ||
        name == "Calibrazione")
      return &s;
  }
  return nullptr;
}

// One shown match is enough. minLength counts the whole name, prefix included: Traguardo has 9
// letters, so a minimum of 12 accepts TraguardoAB1 and refuses TraguardoA, which has 10.
bool AnyShownWithPrefix(const std::multimap<std::string, Found>& byName, const std::string& prefix,
                        bool needsCollider, std::size_t minLength = 0) {
  for (const auto& [name, found] : byName) {
    // rfind with start 0 can only match at the front, so this is a prefix test.
    if (name.rfind(prefix, 0) != 0 || name.size() < minLength || !found.shown) continue;
    if (!needsCollider || found.object->contains("collider")) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> CheckRaceScene(const json& scene) {
  std::vector<std::string> problems;
  if (!scene.is_object()) return {"the scene is not one JSON object"};
  std::multimap<std::string, Found> byName;
  // Pointers into the scene are kept, so walk the scene's own list, not a copy.
  if (scene.contains("objects")) Collect(scene.at("objects"), true, byName);

  const json* controller = nullptr;
  const json* controllerObject = nullptr;
  // This goes in name order, not file order, so with several controllers the object whose name
  // sorts first wins. Hidden objects count here too.
  for (const auto& [name, found] : byName) {
    if (const json* s = EngineScript(*found.object)) {
      controller = s;
      controllerObject = found.object;
      break;
    }
  }
  // No problem has been added yet, so this returns an empty list.
  if (controller == nullptr) return problems;

  // The intro's car drives itself: it has no pedal pictures to bind.
  const bool drivesItself = controller->value("class", std::string()) == "Calibrazione";
  for (const Rule& r : kRules) {
    const std::string ruleName = r.name;
    if (drivesItself && (ruleName == "ImgAcceleratore" || ruleName == "ImgFreno")) continue;
    const Found* shown = nullptr;
    bool exists = false;
    // Among duplicates the first shown one is tested: a hidden namesake does no harm, but a later
    // shown one cannot make up for a part the first lacks.
    for (auto [it, end] = byName.equal_range(r.name); it != end; ++it) {
      exists = true;
      if (it->second.shown && shown == nullptr) shown = &it->second;
    }
    const std::string what = std::string("'") + r.name + "' (" + r.why + ")";
    if (!exists) {
      problems.push_back(what + " is missing");
    } else if (shown == nullptr) {
      problems.push_back(what + " is hidden when the scene starts, so the race cannot find it");
    } else if (const std::string m = Missing(r, *shown->object); !m.empty()) {
      problems.push_back(what + " " + m);
    }
  }

  const std::string owner = controllerObject->value("name", std::string());
  if (!controllerObject->contains("camera")) {
    problems.push_back("the controller's object '" + owner +
                       "' has no camera (it is the chase camera)");
  }
  if (!controllerObject->contains("audio")) {
    problems.push_back("the controller's object '" + owner +
                       "' has no audio source (the skid sound)");
  }
  const json materials = scene.value("materials", json::object());
  const json params = controller->value("params", json::object());
  for (const char* p : kMaterialParams) {
    // The type is tested before get reads the string below, which would throw on any other type.
    if (!params.contains(p) || !params.at(p).is_string()) {
      problems.push_back(std::string("the controller's parameter '") + p + "' is missing");
    } else if (!materials.contains(params.at(p).get<std::string>())) {
      problems.push_back(std::string("the controller's parameter '") + p + "' names material '" +
                         params.at(p).get<std::string>() + "', which the scene does not define");
    }
  }

  // The track's named objects the forward and side rays react to.
  if (!AnyShownWithPrefix(byName, "Traguardo", true, 12)) {
    problems.push_back(
        "no shown finish line 'Traguardo' + a three-character track tag with a collider");
  }
  for (const char* prefix : {"Check1", "Check2", "Traiettoria"}) {
    if (!AnyShownWithPrefix(byName, prefix, true)) {
      problems.push_back(std::string("no shown '") + prefix + "...' object with a collider");
    }
  }
  return problems;
}

}  // namespace checkcontent
