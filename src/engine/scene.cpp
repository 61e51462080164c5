// A loaded scene: objects in scene order, scripts, materials and the collision world.
#include "engine/scene.h"

#include <stdexcept>

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  // Routines go first, every script's, while all the scripts they may use still live; then the
  // scripts, before the objects they point at. A routine's transfer is cancelled with it.
  for (const auto& script : scripts_) script->DestroyRoutines();
  scripts_.clear();
  physics_.reset();
  order_.clear();
  // Children before parents, so no object outlives its parent's bookkeeping.
  while (!objects_.empty()) objects_.pop_back();
}

Object* Scene::Find(std::string_view name) const {
  for (Object* object : order_) {
    if (object->Name() == name && object->Shown()) return object;
  }
  return nullptr;
}

Object* Scene::FindIncludingHidden(std::string_view name) const {
  for (Object* object : order_) {
    if (object->Name() == name) return object;
  }
  return nullptr;
}

Object& Scene::CreateObject(std::string name, Object* parent) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name), parent));
  Object* created = objects_.back().get();
  auto isParentOrBelow = [parent](const Object* o) {
    for (; o != nullptr; o = o->Parent()) {
      if (o == parent) return true;
    }
    return false;
  };
  if (parent == nullptr || (!order_.empty() && isParentOrBelow(order_.back()))) {
    // The loader builds depth-first, so a new child usually belongs at the end.
    order_.push_back(created);
  } else {
    // After the parent's last descendant, so the order stays parents-first, file order.
    auto at = order_.begin();
    for (; at != order_.end(); ++at) {
      if (*at == parent) break;
    }
    if (at == order_.end()) throw std::logic_error("parent not in this scene");
    ++at;
    while (at != order_.end() && isParentOrBelow((*at)->Parent())) ++at;
    order_.insert(at, created);
  }
  return *created;
}

Script& Scene::AddScript(std::unique_ptr<Script> script) {
  scripts_.push_back(std::move(script));
  return *scripts_.back();
}

void Scene::AddMaterial(std::shared_ptr<Material> material) {
  materials_[material->name] = std::move(material);
}

std::shared_ptr<Material> Scene::FindMaterial(std::string_view name) const {
  auto it = materials_.find(name);
  return it != materials_.end() ? it->second : nullptr;
}

void Scene::BuildPhysics(const ColliderTree* treeMadeBeforehand, const std::string& treeSource) {
  physics_ = std::make_unique<PhysicsWorld>(*this, treeMadeBeforehand, treeSource);
}

PhysicsWorld& Scene::Physics() {
  if (physics_ == nullptr) BuildPhysics();
  return *physics_;
}

void Scene::ObjectChanged(Object& object) {
  if (physics_ != nullptr && object.GetCollider() != nullptr) physics_->MarkDirty(object);
}

Object* Scene::ActiveCamera() const {
  for (Object* object : order_) {
    if (object->GetCamera() != nullptr && object->Shown()) return object;
  }
  return nullptr;
}

}  // namespace engine
