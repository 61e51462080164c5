// A copy of the straight fixture track, changed for one test and written to a folder of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "support/headless_session.h"

namespace racetest {

class StraightTrackCopy {
 public:
  // `change` edits the scene's JSON before it is written as "race_straight".
  explicit StraightTrackCopy(const std::function<void(nlohmann::json&)>& change) {
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(TILTRACE_FIXTURE_CONTENT_DIR) / "scenes" / "race_straight.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    change(scene);
    fs::create_directories(dir_.Path() / "scenes");
    std::ofstream(dir_.Path() / "scenes" / "race_straight.json") << scene.dump();
  }
  const std::filesystem::path& Dir() const { return dir_.Path(); }

 private:
  testsupport::TempDir dir_;
};

// The scene's object of that name at the top level; null when there is none.
inline nlohmann::json* TopObject(nlohmann::json& scene, const char* name) {
  for (nlohmann::json& o : scene.at("objects")) {
    if (o.value("name", std::string()) == name) return &o;
  }
  return nullptr;
}

}  // namespace racetest
