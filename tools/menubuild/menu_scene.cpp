// A menu scene from its description and the shared car parts.
#include "menu_scene.h"

#include <stdexcept>

namespace menubuild {

namespace {
using json = nlohmann::json;

// Searches the top-level "objects" list in order, so the first of two parts with the same name
// wins. FindPart returns a reference into `parts`, which must outlive it; a missing or non-list
// "objects" ends in the same exception as an unknown name.
const json& FindPart(const json& parts, const std::string& name) {
  if (parts.contains("objects") && parts.at("objects").is_array()) {
    for (const json& object : parts.at("objects")) {
      if (object.is_object() && object.value("name", "") == name) return object;
    }
  }
  throw std::runtime_error("the parts file has no object '" + name + "'");
}
}  // namespace

json BuildMenuScene(const json& menu, const json& parts) {
  if (!menu.is_object()) throw std::runtime_error("the menu description must be one JSON object");
  if (!parts.is_object()) throw std::runtime_error("the parts file must be one JSON object");
  json scene = menu;
  json materials = parts.value("materials", json::object());
  const json own = menu.value("materials", json::object());
  // Runs after the parts' materials are in place, so a material of the same name is replaced
  // whole, not merged field by field.
  for (const auto& [name, material] : own.items()) materials[name] = material;
  scene["materials"] = materials;
  // On a non-const object this adds a null "objects" when there is none, which the list check
  // below then rejects.
  json& objects = scene["objects"];
  if (!objects.is_array()) throw std::runtime_error("'objects' must be a list");
  for (json& object : objects) {
    if (!object.is_object() || !object.contains("fromParts")) continue;
    if (!object.at("fromParts").is_string()) {
      throw std::runtime_error("'fromParts' must name an object of the parts file");
    }
    // A copy, so several objects can name the same part and each change its own.
    json part = FindPart(parts, object.at("fromParts").get<std::string>());
    object.erase("fromParts");
    // With a part {"name": "a", "scale": 1} and an object {"fromParts": "a", "scale": 2}, the
    // result is {"name": "a", "scale": 2}. "fromParts" is erased first so that it does not reach
    // the scene through this loop.
    for (const auto& [field, value] : object.items()) part[field] = value;
    object = part;
  }
  return scene;
}

}  // namespace menubuild
