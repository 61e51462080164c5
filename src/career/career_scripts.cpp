// Registers the career's screens and car scripts with the engine, by class name.
#include "career/career_scripts.h"

#include "career/menu_engine.h"
#include "career/options_screen.h"
#include "career/quit_prompt.h"
#include "career/small_screens.h"
#include "career/target_screens.h"

namespace career {

// Ties each script class to the string it is registered under. That string is independent of the
// C++ name: CloseScreen goes by "chiudi" and OptionsScreen by "OptionsEnigine".
void RegisterCareerScripts(engine::ScriptRegistry& registry) {
  registry.Add<MenuEngine>("MenuEngine");
  registry.Add<TargetsITA>("TargetsITA");
  registry.Add<TargetsSPA>("TargetsSPA");
  registry.Add<TargetsFRA>("TargetsFRA");
  registry.Add<TargetsFIN>("TargetsFIN");
  registry.Add<Welcome>("Welcome");
  registry.Add<NewCar>("NewCar");
  registry.Add<Evo>("Evo");
  registry.Add<NetWarsIntro>("NetWarsIntro");
  registry.Add<CloseScreen>("chiudi");
  registry.Add<Credits>("Credits");
  // Keep the spelling letter for letter: a changed string still compiles but registers the class
  // under another name.
  registry.Add<OptionsScreen>("OptionsEnigine");
  registry.Add<CarScript>("CarScript");
  registry.Add<Controller>("Controller");
  registry.Add<QuitPrompt>("QuitPrompt");
}

}  // namespace career
