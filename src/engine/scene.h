// A loaded scene: its objects in scene order, materials, scripts and collision world.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/script.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();  // every script's routines first, then the scripts, then objects
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& SourceFile() const { return sourceFile_; }
  void SetSourceFile(std::string file) { sourceFile_ = std::move(file); }

  // The first shown object of that name in scene order, or null. Hidden objects are skipped.
  Object* Find(std::string_view name) const;
  // Also hidden ones (content checks and tests).
  Object* FindIncludingHidden(std::string_view name) const;
  // Every object, parents before children, in file order.
  const std::vector<Object*>& Objects() const { return order_; }

  Object& CreateObject(std::string name, Object* parent = nullptr);
  Script& AddScript(std::unique_ptr<Script> script);
  const std::vector<std::unique_ptr<Script>>& Scripts() const { return scripts_; }

  void AddMaterial(std::shared_ptr<Material> material);
  std::shared_ptr<Material> FindMaterial(std::string_view name) const;
  const std::map<std::string, std::shared_ptr<Material>, std::less<>>& Materials() const {
    return materials_;
  }

  Environment environment;
  // Menus: the arrow keys (and a gamepad's d-pad) move the keyboard focus. Off in races, where
  // they drive.
  bool arrowKeyFocus = false;

  // Built once the scene's objects are in place (the loader does it), its tree in the shape
  // made at build time when there is one (`treeSource` names its file in messages).
  void BuildPhysics(const ColliderTree* treeMadeBeforehand = nullptr,
                    const std::string& treeSource = {});
  PhysicsWorld& Physics();
  bool HasPhysics() const { return physics_ != nullptr; }
  void ObjectChanged(Object& object);  // from Object: keeps the collision world in step

  // The camera that draws the scene: the first shown object with a camera.
  Object* ActiveCamera() const;

  // Objects carrying quads (effects made while the scene runs), in the order they got them.
  const std::vector<Object*>& QuadCarriers() const { return quadCarriers_; }
  void QuadsAdded(Object& object) { quadCarriers_.push_back(&object); }  // from Object

  // Grows whenever a static object (or an ancestor of one) moves, is shown or hidden, or a
  // static object gets another material or stops or starts being static: one number for the
  // renderer to compare each frame instead of every static object's state.
  std::uint64_t SceneryStamp() const { return sceneryStamp_; }
  void SceneryChanged() { ++sceneryStamp_; }  // from Object

 private:
  std::string name_;
  std::string sourceFile_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> order_;
  std::vector<std::unique_ptr<Script>> scripts_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<Object*> quadCarriers_;
  std::uint64_t sceneryStamp_ = 0;
};

}  // namespace engine
