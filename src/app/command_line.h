// The program's command line.
#pragma once

#include <optional>
#include <string>

namespace app {

struct CommandLine {
  bool headless = false;
  bool listScenes = false;
  bool dump = false;
  bool fullscreen = false;
  bool help = false;
  std::string scene;  // empty: the first scene of the game
  long frames = -1;   // -1: until quit (window); headless needs it
  float dt = 1.0f / 60.0f;
  std::string inputFile;
  std::string prefsFile;
  std::string serverUrl;
  std::string settingsFile;
  std::string contentDir;
  std::string screenshot;
};

// Parses argv; on a mistake returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error);
const char* Usage();

}  // namespace app
