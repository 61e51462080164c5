// Finding a scene object a script needs.
#include "common/scene_lookup.h"

#include <string>

#include "engine/log.h"

namespace common {

engine::Object* FindShown(const engine::Scene& scene, std::string_view who, std::string_view name,
                          std::string_view consequence) {
  engine::Object* object = scene.Find(name);
  // Every miss logs again, so a lookup repeated each frame repeats its line.
  if (object == nullptr) {
    std::string line =
        std::string(who) + ": scene object \"" + std::string(name) + "\" is missing or hidden";
    if (!consequence.empty()) line += " " + std::string(consequence);
    engine::Log(line);
  }
  // Null still reaches the caller after the log line, so the result must be tested before use.
  return object;
}

}  // namespace common
