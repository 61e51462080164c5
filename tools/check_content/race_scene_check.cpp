// Boots a race scene with its own controller and collects what the controller reports.
#include "race_scene_check.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "app/scratch_folder.h"
#include "common/store_keys.h"
#include "game_platform.h"
#include "race/binding_report.h"

namespace checkcontent {

namespace {

namespace fs = std::filesystem;

// The store a race scene starts on: the livery and body parts differ by career stage and level,
// so every painted and shown part is bound in one of the two.
struct Start {
  int game;
  int setupLevel;
};
constexpr Start kStarts[] = {{0, 3}, {9, 5}};

void Add(std::vector<std::string>& problems, std::string problem) {
  if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
    problems.push_back(std::move(problem));
  }
}

bool AnyShownCollider(const engine::Scene& scene, std::string_view prefix, std::size_t minLength) {
  for (const engine::Object* object : scene.Objects()) {
    const std::string& name = object->Name();
    if (std::string_view(name).starts_with(prefix) && name.size() >= minLength && object->Shown() &&
        object->GetCollider() != nullptr) {
      return true;
    }
  }
  return false;
}

// The objects the centre and side rays react to, by how their names begin.
void CheckTrackObjects(const engine::Scene& scene, std::vector<std::string>& problems) {
  if (!AnyShownCollider(scene, "Traguardo", 12)) {
    Add(problems, "no shown finish line 'Traguardo' + a three-character track tag with a collider");
  }
  for (const char* prefix : {"Check1", "Check2", "Traiettoria"}) {
    if (!AnyShownCollider(scene, prefix, 0)) {
      Add(problems, std::string("no shown '") + prefix + "...' object with a collider");
    }
  }
}

}  // namespace

std::vector<std::string> CheckRaceScene(const fs::path& sceneFile) {
  std::error_code error;
  if (!fs::is_regular_file(sceneFile, error)) return {"cannot be read"};
  std::vector<std::string> problems;
  for (const Start& start : kStarts) {
    app::ScratchFolder folder("tiltrace-check");
    if (folder.Path().empty()) return {"no temporary folder for the check's store"};
    engine::Settings settings;
    settings.dataDir = folder.Path();
    settings.prefsFile = folder.Path() / "prefs.sqlite";
    settings.serverUrl = "http://127.0.0.1:9/";
    settings.contentDirs = {sceneFile.parent_path().parent_path()};
    std::unique_ptr<engine::Platform> game = HeadlessGame(std::move(settings));
    engine::PreferencesStore& prefs = game->Prefs();
    prefs.SetInt(common::keys::kCareerStage, start.game);
    prefs.SetInt(common::keys::kSetupLevel, start.setupLevel);
    prefs.SetInt(common::keys::kTotalLaps, 1);
    prefs.SetString("TimeLimit", "600000000");
    if (!game->Boot(sceneFile.stem().string())) {
      return {"the scene does not start: " + game->Failure()};
    }
    bool race = false;
    for (const auto& script : game->CurrentScene().Scripts()) {
      if (const auto* report = dynamic_cast<const race::BindingReport*>(script.get())) {
        race = true;
        for (const std::string& problem : report->BindingProblems()) Add(problems, problem);
      }
    }
    if (!race) return {};
    CheckTrackObjects(game->CurrentScene(), problems);
  }
  return problems;
}

}  // namespace checkcontent
