// Moving to another screen, and the lookups the screens share.
#include "career/scene_moves.h"

#include "common/scene_lookup.h"
#include "engine/log.h"

namespace career {

// Gives the career scripts a guarded scene change and lookups by object name. GoTo asks for the
// scene's file before requesting a load; FindWidget and SetShown both go through common::FindShown
// and tolerate a null result.
void GoTo(engine::Platform& platform, const std::string& name) {
  if (!platform.Content().SceneFile(name)) {
    // With no current scene, the log line shows an empty name.
    const std::string here = platform.HasScene() ? platform.CurrentScene().Name() : "";
    engine::Log("scene '" + name + "' is not part of the game yet; staying on '" + here + "'");
    return;
  }
  platform.RequestSceneLoad(name);
}

engine::Widget* FindWidget(const engine::Scene& scene, const std::string& who,
                           const std::string& name) {
  engine::Object* object = common::FindShown(scene, who, name);
  // Null also when the object exists but carries no widget, so callers test the result.
  return object != nullptr ? object->GetWidget() : nullptr;
}

void SetShown(const engine::Scene& scene, const std::string& who, const std::string& name,
              bool shown) {
  if (engine::Object* object = common::FindShown(scene, who, name)) object->SetShown(shown);
}

}  // namespace career
