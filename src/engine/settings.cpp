// Program settings: built-in defaults, the settings file, the environment, the command line.
#include "engine/settings.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8765/";
constexpr const char* kDefaultStoreUrl =
    "https://play.google.com/store/apps/details?id=com.tiltrace.game";

// An environment variable that is set and not empty.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// An XDG folder variable that names an absolute path; relative values are invalid and ignored.
std::optional<std::filesystem::path> XdgFolder(const char* variable) {
  std::optional<std::string> value = Env(variable);
  if (!value || !std::filesystem::path(*value).is_absolute()) return std::nullopt;
  return std::filesystem::path(*value);
}

// The XDG fallback under the home folder: $HOME/<homeRelative>.
std::filesystem::path HomeFolder(const char* homeRelative) {
  if (std::optional<std::string> home = Env("HOME"))
    return std::filesystem::path(*home) / homeRelative;
  return std::filesystem::path(homeRelative);  // no home at all: beside the working folder
}

std::vector<std::filesystem::path> SplitFolders(std::string_view list) {
  std::vector<std::filesystem::path> folders;
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view item = list.substr(0, colon);
    if (!item.empty()) folders.emplace_back(item);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

// What a settings file may set; a key it leaves out keeps the value from before.
struct FileSettings {
  std::optional<std::string> serverUrl;
  std::optional<std::string> storeUrl;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> prefsFile;
  std::optional<std::vector<std::filesystem::path>> contentDirs;
  std::optional<std::filesystem::path> caFile;
  std::optional<bool> ghost;
  std::optional<bool> vibration;
  std::optional<bool> touchScreen;
};

// Parses the whole file or nothing; the error text says what is wrong and where.
std::optional<FileSettings> ReadSettingsFile(const std::filesystem::path& file,
                                             std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot be read";
    return std::nullopt;
  }
  nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    *error = "is not valid JSON";
    return std::nullopt;
  }
  if (!json.is_object()) {
    *error = "is not a JSON object";
    return std::nullopt;
  }
  // Relative folders in the file are taken from the file's own folder, not the working folder.
  const std::filesystem::path base = file.parent_path();
  auto folder = [&](const std::string& text) { return base / std::filesystem::path(text); };

  FileSettings out;
  std::vector<std::string> unknown;
  for (const auto& item : json.items()) {
    // Named references rather than a structured binding: the web build's compiler cannot
    // capture a binding in the lambdas below.
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    auto needText = [&]() -> std::optional<std::string> {
      if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
        return value.get<std::string>();
      }
      *error = "\"" + key + "\" must be a non-empty text";
      return std::nullopt;
    };
    if (key == "serverUrl" || key == "storeUrl" || key == "dataDir" || key == "prefsFile") {
      std::optional<std::string> text = needText();
      if (!text) return std::nullopt;
      if (key == "serverUrl") out.serverUrl = *text;
      if (key == "storeUrl") out.storeUrl = *text;
      if (key == "dataDir") out.dataDir = folder(*text);
      if (key == "prefsFile") out.prefsFile = folder(*text);
    } else if (key == "caFile") {
      std::optional<std::string> text = needText();
      if (!text) return std::nullopt;
      out.caFile = folder(*text);
    } else if (key == "ghost" || key == "vibration" || key == "touchScreen") {
      if (!value.is_boolean()) {
        *error = "\"" + key + "\" must be true or false";
        return std::nullopt;
      }
      (key == "ghost"       ? out.ghost
       : key == "vibration" ? out.vibration
                            : out.touchScreen) = value.get<bool>();
    } else if (key == "contentDirs") {
      if (!value.is_array()) {
        *error = "\"contentDirs\" must be an array of texts";
        return std::nullopt;
      }
      std::vector<std::filesystem::path> dirs;
      for (const nlohmann::json& item : value) {
        if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
          *error = "\"contentDirs\" must be an array of texts";
          return std::nullopt;
        }
        dirs.push_back(folder(item.get<std::string>()));
      }
      out.contentDirs = std::move(dirs);
    } else {
      unknown.push_back(key);
    }
  }
  // A misspelt key would otherwise be silently without effect.
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& key : unknown) names += (names.empty() ? "\"" : ", \"") + key + "\"";
    Log("Settings file " + file.string() + ": unknown keys " + names + " ignored");
  }
  return out;
}

}  // namespace

std::vector<std::filesystem::path> DefaultContentDirs() {
  return SplitFolders(TILTRACE_DEFAULT_CONTENT_DIRS);
}

Settings LoadSettings(const std::filesystem::path& settingsFile,
                      const CommandLineSettings& commandLine, std::string* namedFileError) {
  Settings settings;
  settings.serverUrl = kDefaultServerUrl;
  settings.storeUrl = kDefaultStoreUrl;
  settings.dataDir = HomeFolder(".local/share") / "tiltrace";
  settings.contentDirs = DefaultContentDirs();
  std::optional<std::filesystem::path> prefsFile;

  // The default place is optional; a file named on purpose must be there.
  std::filesystem::path file = settingsFile;
  bool named = !file.empty();
  if (!named) {
    file =
        XdgFolder("XDG_CONFIG_HOME").value_or(HomeFolder(".config")) / "tiltrace" / "settings.json";
  }
  std::error_code ec;
  if (named || std::filesystem::exists(file, ec)) {
    std::string error;
    if (std::optional<FileSettings> read = ReadSettingsFile(file, &error)) {
      if (read->serverUrl) settings.serverUrl = *read->serverUrl;
      if (read->ghost) settings.ghost = *read->ghost;
      if (read->vibration) settings.vibration = *read->vibration;
      if (read->touchScreen) settings.touchScreen = *read->touchScreen;
      if (read->storeUrl) settings.storeUrl = *read->storeUrl;
      if (read->dataDir) settings.dataDir = *read->dataDir;
      if (read->contentDirs) settings.contentDirs = *read->contentDirs;
      if (read->caFile) settings.caFile = *read->caFile;
      prefsFile = read->prefsFile;
    } else if (named && namedFileError) {
      *namedFileError = "settings file " + file.string() + " " + error;
    } else {
      Log("Settings file " + file.string() + " " + error + "; using the built-in settings");
    }
  }

  if (std::optional<std::string> server = Env("TILTRACE_SERVER")) settings.serverUrl = *server;
  if (std::optional<std::string> store = Env("TILTRACE_STORE_URL")) settings.storeUrl = *store;
  if (std::optional<std::filesystem::path> data = XdgFolder("XDG_DATA_HOME"))
    settings.dataDir = *data / "tiltrace";
  if (std::optional<std::string> ca = Env("TILTRACE_CA_FILE")) settings.caFile = *ca;

  if (!commandLine.serverUrl.empty()) settings.serverUrl = commandLine.serverUrl;
  if (!commandLine.caFile.empty()) settings.caFile = commandLine.caFile;
  if (!commandLine.prefsFile.empty()) prefsFile = commandLine.prefsFile;
  if (!commandLine.contentDir.empty())
    settings.contentDirs.insert(settings.contentDirs.begin(), commandLine.contentDir);

  // Without its own place the store follows the data folder, from whichever layer that came.
  settings.prefsFile = prefsFile ? *prefsFile : settings.dataDir / "prefs.sqlite";
  return settings;
}

}  // namespace engine
