// Program settings outside the preferences store: addresses, folders, the store file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Resolved in this order, later ones winning for every value: built-in defaults, the settings
// file ($XDG_CONFIG_HOME/tiltrace/settings.json or --settings FILE), the environment
// (TILTRACE_SERVER, TILTRACE_STORE_URL, XDG_DATA_HOME), the command line.
struct Settings {
  std::string serverUrl;            // score server base address: scheme and host, no path
  std::string storeUrl;             // the application's store page
  std::filesystem::path caFile;     // certificates the score server is checked against; empty:
                                    // the system's (settings file "caFile", TILTRACE_CA_FILE)
  std::filesystem::path dataDir;    // $XDG_DATA_HOME/tiltrace (or ~/.local/share/tiltrace)
  std::filesystem::path prefsFile;  // default: dataDir / "prefs.sqlite"
  // A scratch run's store (a replay driven again): kept in memory only, prefsFile never touched.
  bool prefsInMemory = false;
  std::vector<std::filesystem::path> contentDirs;  // searched in order for scenes/NAME.json
  bool ghost = true;  // the best lap's ghost in races (settings file "ghost": false turns it off)
  bool vibration = true;  // buzzes at impacts and the finish ("vibration": false turns them off)
  // Played by touch (settings file "touchScreen": true): labels show their "touchText" wording.
  bool touchScreen = false;
};

// What the command line sets; an empty value leaves that setting to the layers below.
struct CommandLineSettings {
  std::string serverUrl{};             // --server URL
  std::filesystem::path caFile{};      // --ca-file FILE
  std::filesystem::path prefsFile{};   // --prefs PATH
  std::filesystem::path contentDir{};  // --content DIR, searched before the other content folders
};

// The build's own content folders: the hand-made scenes and the generated ones.
std::vector<std::filesystem::path> DefaultContentDirs();

// All four layers. `settingsFile` empty: the default place. A settings file that cannot be read
// or parsed is reported on the log and ignored; with `namedFileError`, a file named on purpose
// that fails is reported there instead (the command line refuses it).
Settings LoadSettings(const std::filesystem::path& settingsFile = {},
                      const CommandLineSettings& commandLine = {},
                      std::string* namedFileError = nullptr);

}  // namespace engine
