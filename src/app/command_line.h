// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/preferences.h"

namespace app {

// A store value written before the first scene starts (--set-int KEY=N, --set-text KEY=TEXT), so a
// scene can be tried with the race parameters a menu would have written.
struct PrefSeed {
  std::string key;
  engine::PreferencesStore::Value value;
};

struct CommandLine {
  bool headless = false;
  bool listScenes = false;
  bool dump = false;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  std::string scene;  // empty: the first scene of the game (a headless run names its scene)
  long frames = -1;   // -1: until quit (window); headless needs it
  float dt = 1.0f / 60.0f;
  bool dtGiven = false;  // a window run with --dt runs on a simulated clock, like a headless one
  std::string inputFile;
  std::string replayFile;  // a headless run that plays a race's replay back
  std::string prefsFile;
  std::string serverUrl;
  std::string caFile;
  std::string settingsFile;
  std::string contentDir;
  std::string screenshot;
  std::vector<PrefSeed> prefSeeds;

  // Measuring a window run: no vsync and no 60 fps limiter; frame and memory figures at exit.
  bool uncapped = false;
  bool stats = false;
};

// Parses argv; on a mistake returns nothing and sets `error`. Only the text is checked here:
// whether the named files and folders are there is the program's next step.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error);
const char* Usage();

// Writes the command line's --set-int and --set-text values into the store.
void SeedPrefs(const CommandLine& cl, engine::PreferencesStore& prefs);

}  // namespace app
