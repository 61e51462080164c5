// The base of every scene script: Start, Update, published operations, access to the platform.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/routine.h"

namespace engine {

class Object;
class Platform;
class Scene;
struct Material;

class Script {
 public:
  using Operation = std::function<void()>;

  virtual ~Script();
  virtual void Start() {}
  virtual void Update() {}
  // True for a script that is updated while the game is paused (Platform::SetGamePaused).
  virtual bool RunsWhilePaused() const { return false; }
  // Called on every physics step while another collider overlaps this object's trigger.
  virtual void OnTriggerStay(Object& /*other*/) {}

  // An operation published under `name`, or null. Scene files bind controls to
  // "ClassName.Operation".
  const Operation* FindOperation(const std::string& name) const;
  std::vector<std::string> OperationNames() const;

  // Set up by the scene loader before Start().
  void Attach(Platform& platform, Scene& scene, Object& self, std::string className,
              std::map<std::string, std::string> params);
  const std::string& ClassName() const { return className_; }

  // Routines this script owns; they die with it. Finished ones are dropped each frame.
  void StartRoutine(Routine routine);
  void DropFinishedRoutines();
  // Destroys every routine, suspended ones included. The scene does this for all its scripts
  // before it destroys any of them, so a routine's locals may still use the scripts' fields.
  void DestroyRoutines() { routines_.clear(); }
  std::size_t RunningRoutines() const;

 protected:
  // Publishes a member operation under its name, for the scene's bindings and scripted calls.
  template <class S>
  void Publish(const std::string& name, void (S::*operation)()) {
    S* self = static_cast<S*>(this);
    operations_[name] = [self, operation] { (self->*operation)(); };
  }

  Object& Self() const { return *self_; }
  Scene& CurrentScene() const { return *scene_; }
  Platform& GetPlatform() const { return *platform_; }

  // A text parameter the scene file gave this script ("" when absent), and a material named by
  // one (null when absent or unknown).
  const std::string& Param(const std::string& name) const;
  std::shared_ptr<Material> MaterialParam(const std::string& name) const;

 private:
  Platform* platform_ = nullptr;
  Scene* scene_ = nullptr;
  Object* self_ = nullptr;
  std::string className_;
  std::map<std::string, std::string> params_;
  std::map<std::string, Operation> operations_;
  std::vector<Routine> routines_;
};

// Script classes by name, for the scene loader.
class ScriptRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Script>()>;

  template <class S>
  void Add(const std::string& className) {
    factories_[className] = [] { return std::make_unique<S>(); };
  }
  // A class whose scripts need construction arguments.
  void Add(const std::string& className, Factory factory) {
    factories_[className] = std::move(factory);
  }
  std::unique_ptr<Script> Create(const std::string& className) const;  // null when unknown
  bool Has(const std::string& className) const { return factories_.count(className) != 0; }
  std::vector<std::string> Names() const;

  // The game's sound clips, by the names scenes and scripts give them, each with what makes it:
  // the platform registers them with the audio device as it starts, before any scene loads.
  void AddClip(const std::string& name, ClipMaker make) { clips_[name] = std::move(make); }
  const std::map<std::string, ClipMaker>& Clips() const { return clips_; }
  // The clip a button plays when it is pressed (by pointer, key or script); none when empty.
  void SetButtonPressClip(std::string name) { buttonPressClip_ = std::move(name); }
  const std::string& ButtonPressClip() const { return buttonPressClip_; }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, ClipMaker> clips_;
  std::string buttonPressClip_;
};

}  // namespace engine
