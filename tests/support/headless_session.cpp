// Runs a scene on the headless backend inside a test.
#include "support/headless_session.h"

#include <unistd.h>
#include <atomic>
#include <random>
#include <stdexcept>

#include "app/game_scripts.h"
#include "engine/dump.h"
#include "engine/headless/headless_backend.h"

namespace testsupport {

namespace fs = std::filesystem;

// Builds a throwaway game platform for one test. The constructor parses the scripted input, fills
// the settings and hands them to a Platform with a headless backend; Boot then loads the scene and
// RunFrames advances it by a fixed time step. The temp folder is declared before the platform, so
// the platform is destroyed first and its files go last.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device random;
  // The process id keeps test programs running side by side apart, the counter separates folders
  // within one process, and the random number covers leftovers from a reused process id.
  path_ = fs::temp_directory_path() / ("tiltrace-test-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(counter++) + "-" + std::to_string(random()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored; the throwing overload would end the program
  // from inside a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

HeadlessSession::HeadlessSession(SessionOptions options) : options_(std::move(options)) {
  engine::ScriptedInput input;
  std::string error;
  if (!input.Parse(options_.input, "test input", error)) throw std::runtime_error(error);

  engine::Settings settings;
  settings.dataDir = temp_.Path() / "data";
  settings.prefsFile =
      options_.prefsFile.empty() ? temp_.Path() / "prefs.sqlite" : options_.prefsFile;
  settings.serverUrl = options_.serverUrl.empty() ? "http://127.0.0.1:9/" : options_.serverUrl;
  // The .invalid domain is reserved and never resolves.
  settings.storeUrl = "https://store.invalid/tiltrace";
  settings.caFile = options_.caFile;
  settings.contentDirs = options_.frontContentDirs;
  for (const fs::path& dir :
       {fs::path(TILTRACE_FIXTURE_CONTENT_DIR), fs::path(TILTRACE_SOURCE_DIR) / "content",
        fs::path(TILTRACE_GENERATED_CONTENT_DIR)}) {
    settings.contentDirs.push_back(dir);
  }

  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  if (options_.registerExtra != nullptr) options_.registerExtra(registry);
  platform_ = std::make_unique<engine::Platform>(std::move(settings), std::move(registry),
                                                 std::make_unique<engine::HeadlessBackend>());
  platform_->UseScriptedInput(std::move(input));
}

HeadlessSession::~HeadlessSession() = default;

bool HeadlessSession::Boot() {
  return platform_->Boot(options_.scene);
}

void HeadlessSession::RunFrames(int count) {
  for (int i = 0; i < count; ++i) platform_->RunFrame(options_.dt);
}

std::string HeadlessSession::Dump() {
  return engine::DumpState(*platform_);
}

}  // namespace testsupport
