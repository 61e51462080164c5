// Runs a scene on the headless backend inside a test: a fresh store file, scripted input, dump.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/script.h"

namespace testsupport {

// A unique empty folder under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct SessionOptions {
  std::string scene;
  float dt = 1.0f / 60.0f;
  std::string input;                // scripted input text (the headless input file format)
  std::string serverUrl;            // score server base address; empty keeps the default
  std::filesystem::path caFile;     // certificates the score server is checked against
  std::filesystem::path prefsFile;  // empty: a fresh file in the session's temp folder
  // Content folders searched before the others, for scenes a test writes itself.
  std::vector<std::filesystem::path> frontContentDirs;
  // Extra script classes for fixture scenes (the game's own are always registered).
  void (*registerExtra)(engine::ScriptRegistry&) = nullptr;
};

// Content folders searched: tests/fixtures, content/, then the build's generated content.
class HeadlessSession {
 public:
  explicit HeadlessSession(SessionOptions options);
  ~HeadlessSession();

  // Loads and starts the scene; false (with Failure()) when it cannot. Seed the store first
  // through Prefs() if the scene reads it at start.
  bool Boot();
  void RunFrames(int count);

  engine::Platform& GetPlatform() { return *platform_; }
  engine::Scene& CurrentScene() { return platform_->CurrentScene(); }
  engine::PreferencesStore& Prefs() { return platform_->Prefs(); }
  engine::Input& GetInput() { return platform_->GetInput(); }
  const std::string& Failure() const { return platform_->Failure(); }
  std::string Dump();
  const std::filesystem::path& Folder() const { return temp_.Path(); }

  // The first script of class S on the object of that name (hidden objects included), or null.
  template <class S>
  S* FindScript(const std::string& objectName) {
    engine::Object* object = CurrentScene().FindIncludingHidden(objectName);
    if (object == nullptr) return nullptr;
    for (engine::Script* script : object->Scripts()) {
      if (auto* typed = dynamic_cast<S*>(script)) return typed;
    }
    return nullptr;
  }

 private:
  TempDir temp_;
  SessionOptions options_;
  std::unique_ptr<engine::Platform> platform_;
};

}  // namespace testsupport
