// Settings precedence: defaults, the settings file, the environment, the command line; bad files
// are ignored.
#include "engine/settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/headless_session.h"

namespace {

namespace fs = std::filesystem;

// The defaults are spelled out here instead of being taken from the engine, so a changed default
// makes the tests fail until it is changed here too.
constexpr const char* kDefaultServer = "http://127.0.0.1:8765/";
constexpr const char* kDefaultStore =
    "https://play.google.com/store/apps/details?id=com.tiltrace.game";

// Sets or clears environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  // A value sets the variable and nullopt removes it. An empty value is different from nullopt:
  // the variable then exists but is empty.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name saves its old value. The test first clears XDG_DATA_HOME and
    // a case may then set it; saving again would record the cleared state and lose what the
    // process started with.
    if (!saved_.count(name)) {
      // The text is copied into the map at once, because the pointer from getenv may no longer be
      // good after the next setenv or unsetenv.
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  // Runs on every way out of the test, including a fatal check that returns early, so the next
  // case starts from the original environment.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // Old value by variable name; nullopt means that the variable did not exist and must be removed
  // again.
  std::map<std::string, std::optional<std::string>> saved_;
};

// "@" in any text stands for the test's temp folder. The environment starts as: HOME=@/home, no
// XDG_DATA_HOME, no XDG_CONFIG_HOME and none of the game's variables; `env` changes it.
struct SettingsCase {
  // Every member has a default, so a case names only what differs from a start with no settings at
  // all. The cases use designated initialisers, which must follow the order of these members.
  std::string name{};
  // Applied after the starting environment, so an entry here overrides it; nullopt clears the
  // variable.
  std::map<std::string, std::optional<std::string>> env{};
  std::string fileAt{};  // where the settings file is written; empty: no file
  std::string json{};
  std::string fileArgument{};  // passed to LoadSettings; empty: the default place
  // Given by the case as the command line's values; the paths in it may hold "@" as well.
  engine::CommandLineSettings commandLine{};
  // From here on the members are what LoadSettings is expected to give.
  std::string serverUrl = kDefaultServer;
  std::string storeUrl = kDefaultStore;
  std::string dataDir = "@/home/.local/share/tiltrace";
  // By default the store file lies in the data folder, so a case that moves that folder has to
  // state both.
  std::string prefsFile = "@/home/.local/share/tiltrace/prefs.sqlite";
  std::vector<std::string> contentDirs{};  // empty: the build's defaults
  bool logs = false;                       // one line on the log
};
// Found by gtest through the type's namespace; a failing case is then shown by its name instead of
// as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

// With the root /tmp/t, "@/home" becomes "/tmp/t/home". A text without the mark comes back
// unchanged, so an empty argument stays empty and keeps its meaning of "not given".
std::string Expand(std::string text, const fs::path& root) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    text.replace(at, 1, root.string());
  }
  return text;
}

// Adds nothing to gtest's class; it ties the test body to the list of cases below.
class SettingsPrecedence : public testing::TestWithParam<SettingsCase> {};

// Sets up the environment and the settings file, loads once, then compares every resolved value
// and the log. The order matters: LoadSettings reads the variables and the file while it runs, so
// both must be in place before the call.
TEST_P(SettingsPrecedence, ResolvesEachValueFromTheRightPlace) {
  const SettingsCase& c = GetParam();
  testsupport::TempDir temp;
  const fs::path& root = temp.Path();
  // Declared after the temp folder, so it is destroyed first: the variables are put back before
  // the folder object they point into goes away.
  ScopedEnv env;
  // These five give every case the same start, whatever is set on the machine that runs the tests.
  // The case's own changes come after them.
  env.Set("HOME", Expand("@/home", root));
  env.Set("XDG_DATA_HOME", std::nullopt);
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  env.Set("TILTRACE_SERVER", std::nullopt);
  env.Set("TILTRACE_STORE_URL", std::nullopt);
  for (const auto& [name, value] : c.env) {
    env.Set(name, value ? std::optional<std::string>(Expand(*value, root)) : std::nullopt);
  }
  if (!c.fileAt.empty()) {
    fs::path file = Expand(c.fileAt, root);
    // A case may put its file several folders deep, and opening a stream for writing does not
    // create folders.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << c.json;
  }

  testing::internal::CaptureStderr();
  // The paths are expanded one by one, since the case was built before the temp folder existed.
  // The server address is passed on as it is.
  const engine::CommandLineSettings commandLine{
      .serverUrl = c.commandLine.serverUrl,
      .prefsFile = Expand(c.commandLine.prefsFile.string(), root),
      .contentDir = Expand(c.commandLine.contentDir.string(), root)};
  // An empty first argument makes LoadSettings look in the default place.
  engine::Settings s = engine::LoadSettings(Expand(c.fileArgument, root), commandLine);
  // Taken before the checks, so that none of them can leave the test with stderr still captured.
  std::string log = testing::internal::GetCapturedStderr();

  EXPECT_EQ(s.serverUrl, c.serverUrl);
  EXPECT_EQ(s.storeUrl, c.storeUrl);
  EXPECT_EQ(s.dataDir, fs::path(Expand(c.dataDir, root)));
  EXPECT_EQ(s.prefsFile, fs::path(Expand(c.prefsFile, root)));
  std::vector<fs::path> dirs;
  for (const std::string& dir : c.contentDirs) dirs.emplace_back(Expand(dir, root));
  // With no folders named, the expected list comes from the build. The first folder is compared
  // exactly, and for the generated one only the count is checked.
  if (c.contentDirs.empty()) {
    dirs = {fs::path(TILTRACE_SOURCE_DIR) / "content"};
    // Fatal, as front() on an empty vector is undefined.
    ASSERT_FALSE(s.contentDirs.empty());
    EXPECT_EQ(s.contentDirs.front(), dirs.front());
    EXPECT_EQ(s.contentDirs.size(), 2u) << "the source tree's content and the generated content";
  } else {
    // Compares the order as well as the folders, which the command line's folder depends on: it
    // has to come first.
    EXPECT_EQ(s.contentDirs, dirs);
  }
  if (c.logs) {
    // Exactly one line end, so a problem is reported and is reported once.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  } else {
    EXPECT_EQ(log, "");
  }
}

// Sets five values away from their defaults, so a case that adds the environment or the command
// line shows which of them win over the file and which still come from it.
const char* kFullFile = R"({"serverUrl": "http://127.0.0.1:9999/", "storeUrl": "market://x",
  "dataDir": "/srv/tiltrace", "prefsFile": "/srv/p.sqlite", "contentDirs": ["/c1", "/c2"]})";

// Each value is settled on its own. With XDG_DATA_HOME set the file's dataDir loses, yet the
// file's prefsFile still holds; if no place names a store file, it follows whichever data folder
// won. The command line's content folder is put before the file's folders instead of replacing
// them. An unknown key costs only itself, while broken JSON or a wrong type drops the whole file.
// The closing lambda turns `name` into the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPrecedence,
    testing::Values(
        SettingsCase{.name = "Defaults"},
        SettingsCase{.name = "DataFolderFromXdgDataHome",
                     .env = {{"XDG_DATA_HOME", "@/data"}},
                     .dataDir = "@/data/tiltrace",
                     .prefsFile = "@/data/tiltrace/prefs.sqlite"},
        SettingsCase{.name = "RelativeXdgDataHomeIsIgnored",
                     .env = {{"XDG_DATA_HOME", "relative/data"}},
                     .dataDir = "@/home/.local/share/tiltrace",
                     .prefsFile = "@/home/.local/share/tiltrace/prefs.sqlite"},
        SettingsCase{.name = "FileSetsEverything",
                     .fileAt = "@/s.json",
                     .json = kFullFile,
                     .fileArgument = "@/s.json",
                     .serverUrl = "http://127.0.0.1:9999/",
                     .storeUrl = "market://x",
                     .dataDir = "/srv/tiltrace",
                     .prefsFile = "/srv/p.sqlite",
                     .contentDirs = {"/c1", "/c2"}},
        SettingsCase{.name = "EnvironmentBeatsTheFile",
                     .env = {{"TILTRACE_SERVER", "http://127.0.0.1:1234/"},
                             {"TILTRACE_STORE_URL", "market://env"},
                             {"XDG_DATA_HOME", "@/data"}},
                     .fileAt = "@/s.json",
                     .json = kFullFile,
                     .fileArgument = "@/s.json",
                     .serverUrl = "http://127.0.0.1:1234/",
                     .storeUrl = "market://env",
                     .dataDir = "@/data/tiltrace",
                     .prefsFile = "/srv/p.sqlite",
                     .contentDirs = {"/c1", "/c2"}},
        SettingsCase{.name = "CommandLineBeatsTheEnvironmentAndTheFile",
                     .env = {{"TILTRACE_SERVER", "http://127.0.0.1:1234/"},
                             {"TILTRACE_STORE_URL", "market://env"},
                             {"XDG_DATA_HOME", "@/data"}},
                     .fileAt = "@/s.json",
                     .json = kFullFile,
                     .fileArgument = "@/s.json",
                     .commandLine = {.serverUrl = "http://127.0.0.1:4321/",
                                     .prefsFile = "@/cl.sqlite",
                                     .contentDir = "@/mine"},
                     .serverUrl = "http://127.0.0.1:4321/",
                     .storeUrl = "market://env",
                     .dataDir = "@/data/tiltrace",
                     .prefsFile = "@/cl.sqlite",
                     .contentDirs = {"@/mine", "/c1", "/c2"}},
        SettingsCase{.name = "StoreFileFollowsTheEnvironmentsDataFolder",
                     .env = {{"XDG_DATA_HOME", "@/data"}},
                     .fileAt = "@/s.json",
                     .json = R"({"dataDir": "/srv/game"})",
                     .fileArgument = "@/s.json",
                     .dataDir = "@/data/tiltrace",
                     .prefsFile = "@/data/tiltrace/prefs.sqlite"},
        SettingsCase{.name = "CommandLineStoreFileLeavesTheDataFolder",
                     .commandLine = {.prefsFile = "@/cl.sqlite"},
                     .prefsFile = "@/cl.sqlite"},
        SettingsCase{.name = "EmptyEnvironmentValueIsUnset", .env = {{"TILTRACE_SERVER", ""}}},
        SettingsCase{.name = "StoreFileFollowsTheDataFolder",
                     .fileAt = "@/s.json",
                     .json = R"({"dataDir": "/srv/game"})",
                     .fileArgument = "@/s.json",
                     .dataDir = "/srv/game",
                     .prefsFile = "/srv/game/prefs.sqlite"},
        SettingsCase{.name = "RelativeFoldersFromTheFilesFolder",
                     .fileAt = "@/conf/s.json",
                     .json = R"({"dataDir": "d", "contentDirs": ["../c"]})",
                     .fileArgument = "@/conf/s.json",
                     .dataDir = "@/conf/d",
                     .prefsFile = "@/conf/d/prefs.sqlite",
                     .contentDirs = {"@/conf/../c"}},
        SettingsCase{.name = "DefaultPlaceUnderXdgConfigHome",
                     .env = {{"XDG_CONFIG_HOME", "@/cfg"}},
                     .fileAt = "@/cfg/tiltrace/settings.json",
                     .json = R"({"serverUrl": "http://127.0.0.1:7000/"})",
                     .serverUrl = "http://127.0.0.1:7000/"},
        SettingsCase{.name = "DefaultPlaceUnderHome",
                     .fileAt = "@/home/.config/tiltrace/settings.json",
                     .json = R"({"storeUrl": "market://home"})",
                     .storeUrl = "market://home"},
        SettingsCase{.name = "UnknownKeyIsReportedAndTheRestApplies",
                     .fileAt = "@/s.json",
                     .json = R"({"serverURL": "http://typo/", "storeUrl": "market://ok"})",
                     .fileArgument = "@/s.json",
                     .storeUrl = "market://ok",
                     .logs = true},
        SettingsCase{.name = "BrokenJsonIsIgnoredWhole",
                     .fileAt = "@/s.json",
                     .json = R"({"serverUrl": "http://127.0.0.1:9999/",)",
                     .fileArgument = "@/s.json",
                     .logs = true},
        SettingsCase{.name = "WrongTypeIsIgnoredWhole",
                     .fileAt = "@/s.json",
                     .json = R"({"storeUrl": "market://x", "serverUrl": 8765})",
                     .fileArgument = "@/s.json",
                     .logs = true},
        SettingsCase{.name = "ContentDirsMustBeTexts",
                     .fileAt = "@/s.json",
                     .json = R"({"storeUrl": "market://x", "contentDirs": ["/a", 3]})",
                     .fileArgument = "@/s.json",
                     .logs = true},
        SettingsCase{.name = "NotAnObjectIsIgnored",
                     .fileAt = "@/s.json",
                     .json = R"(["serverUrl"])",
                     .fileArgument = "@/s.json",
                     .logs = true},
        SettingsCase{
            .name = "NamedFileMissingIsReported", .fileArgument = "@/missing.json", .logs = true}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// The ghost setting: on unless the settings file says false; a wrong value spoils the file.
TEST(GhostSetting, OnUnlessTheSettingsFileTurnsItOff) {
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    // The whole text of the settings file for this case.
    const char* file;
    bool ghost;
  } cases[] = {
      {"not set", R"({})", true},
      {"turned off", R"({"ghost": false})", false},
      {"turned on", R"({"ghost": true})", true},
      {"not a truth value", R"({"ghost": "no"})", true},
  };
  // In the last case the text "no" is not read as false: the file is dropped and the default, on,
  // remains.
  for (const Case& c : cases) {
    const fs::path file = dir.Path() / "settings.json";
    // Each round overwrites the same file, and the unnamed stream has closed it before
    // LoadSettings opens it.
    std::ofstream(file) << c.file;
    EXPECT_EQ(engine::LoadSettings(file).ghost, c.ghost) << c.what;
  }
}

// The phone's settings: buzzes on unless the file says false, touch-screen wording off unless
// it says true; a wrong value spoils the file.
TEST(PhoneSettings, TakeTheSettingsFilesTruthValues) {
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    const char* file;
    // The expected results; without a word from the file they are true and false.
    bool vibration, touchScreen;
  } cases[] = {
      {"not set", R"({"ghost": false})", true, false},
      {"buzzes turned off", R"({"vibration": false})", false, false},
      {"played by touch", R"({"touchScreen": true, "vibration": true})", true, true},
      {"not a truth value", R"({"vibration": 0, "touchScreen": true})", true, false},
  };
  // The first case shows that another setting in the file leaves both defaults alone. In the last
  // one touchScreen is a proper true but still comes out false, because the 0 given for vibration
  // spoils the file as a whole.
  for (const Case& c : cases) {
    const fs::path file = dir.Path() / "settings.json";
    std::ofstream(file) << c.file;
    // Loaded once per case, so both values are known to come from the same reading of the file.
    const engine::Settings settings = engine::LoadSettings(file);
    EXPECT_EQ(settings.vibration, c.vibration) << c.what;
    EXPECT_EQ(settings.touchScreen, c.touchScreen) << c.what;
  }
}

}  // namespace
