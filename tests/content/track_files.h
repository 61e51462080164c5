// Where the content tests find the track descriptions, the car parts and the generated scenes.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace contenttest {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::filesystem::path TrackFile(const std::string& scene) {
  return std::filesystem::path(TILTRACE_TRACKS_DIR) / (scene + ".json");
}

inline std::string CarPartsText() {
  return ReadText(TILTRACE_CAR_PARTS_FILE);
}

inline std::filesystem::path GeneratedContentDir() {
  return TILTRACE_GENERATED_DIR;
}

}  // namespace contenttest
