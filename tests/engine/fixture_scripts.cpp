// Small scripts that the engine's fixture scenes use to show what the engine does.
#include "engine/fixture_scripts.h"

#include "engine/platform.h"

namespace enginetest {

std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

// Logs its calls; params: "loadOnStart" (a scene to request from Start), "loadAtFrame" and
// "next" (request `next` during that frame's Update).
class Recorder : public engine::Script {
 public:
  Recorder() {
    Publish("Poke", &Recorder::Poke);
    Publish("GoNext", &Recorder::GoNext);
  }
  void Start() override {
    CallLog().push_back("Start " + Self().Name());
    if (!Param("loadOnStart").empty()) GetPlatform().RequestSceneLoad(Param("loadOnStart"));
  }
  void Update() override {
    const auto frame = GetPlatform().FrameNumber();
    CallLog().push_back("Update " + Self().Name() + " " + std::to_string(frame));
    if (!Param("loadAtFrame").empty() && std::to_string(frame) == Param("loadAtFrame")) GoNext();
  }
  void Poke() {
    ++pokes;
    if (engine::Object* label = CurrentScene().Find("Status")) {
      label->GetWidget()->SetText("poked " + std::to_string(pokes));
    }
  }
  void GoNext() { GetPlatform().RequestSceneLoad(Param("next")); }
  int pokes = 0;
};

}  // namespace

void RegisterFixtureScripts(engine::ScriptRegistry& registry) {
  registry.Add<Recorder>("Recorder");
}

}  // namespace enginetest
