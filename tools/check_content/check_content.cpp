// check_content SCENE.json...: starts each race scene with its own controller and reports every
// name it could not bind (missing, hidden or without what the controller uses).
#include <iostream>

#include "race_scene_check.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: check_content SCENE.json...\n";
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    const auto problems = checkcontent::CheckRaceScene(argv[i]);
    for (const std::string& p : problems) std::cerr << argv[i] << ": " << p << '\n';
    if (!problems.empty()) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
