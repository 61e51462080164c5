// check_content SCENE.json...: reports every race-scene name that is missing or hidden at start.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "race_scene_rules.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: check_content SCENE.json...\n";
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot be read\n";
      ++failed;
      continue;
    }
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (scene.is_discarded()) {
      std::cerr << argv[i] << ": not valid JSON\n";
      ++failed;
      continue;
    }
    const auto problems = checkcontent::CheckRaceScene(scene);
    for (const std::string& p : problems) std::cerr << argv[i] << ": " << p << '\n';
    if (!problems.empty()) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
