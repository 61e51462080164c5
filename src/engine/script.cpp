// The script base: published operations, parameters, owned routines; and the class registry.
#include "engine/script.h"

#include <algorithm>

#include "engine/scene.h"

namespace engine {

// Ties a script to the running game and answers look-ups by name, both in one script and in the
// registry of classes. Create makes a bare script through its factory; Attach must follow before
// the script can reach its platform, scene, object or parameters. A name that is not there yields
// null or an empty text, not an exception.
Script::~Script() = default;

const Script::Operation* Script::FindOperation(const std::string& name) const {
  auto it = operations_.find(name);
  return it != operations_.end() ? &it->second : nullptr;
}

std::vector<std::string> Script::OperationNames() const {
  std::vector<std::string> names;
  for (const auto& [name, op] : operations_) names.push_back(name);
  return names;
}

// The three references are kept as plain pointers, not owned, so they must outlive the script's
// use of them. Self, CurrentScene and GetPlatform dereference them unchecked, so a constructor
// must not call these.
void Script::Attach(Platform& platform, Scene& scene, Object& self, std::string className,
                    std::map<std::string, std::string> params) {
  platform_ = &platform;
  scene_ = &scene;
  self_ = &self;
  className_ = std::move(className);
  params_ = std::move(params);
}

void Script::StartRoutine(Routine routine) {
  if (!routine.Done()) routines_.push_back(std::move(routine));
}

void Script::DropFinishedRoutines() {
  std::erase_if(routines_, [](const Routine& r) { return r.Done(); });
}

std::size_t Script::RunningRoutines() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const Routine& r) { return !r.Done(); }));
}

const std::string& Script::Param(const std::string& name) const {
  // Static, because the function returns a reference: a local empty string would be gone when the
  // caller read it.
  static const std::string kEmpty;
  auto it = params_.find(name);
  return it != params_.end() ? it->second : kEmpty;
}

std::shared_ptr<Material> Script::MaterialParam(const std::string& name) const {
  const std::string& materialName = Param(name);
  if (materialName.empty() || scene_ == nullptr) return nullptr;
  return scene_->FindMaterial(materialName);
}

std::unique_ptr<Script> ScriptRegistry::Create(const std::string& className) const {
  auto it = factories_.find(className);
  return it != factories_.end() ? it->second() : nullptr;
}

std::vector<std::string> ScriptRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

}  // namespace engine
