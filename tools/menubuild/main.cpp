// menubuild: writes a menu scene from its description and the shared car parts.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "menu_scene.h"

namespace {
bool ReadJson(const std::string& path, nlohmann::json& out) {
  std::ifstream file(path);
  if (!file) {
    std::cerr << "menubuild: " << path << ": cannot be read\n";
    return false;
  }
  try {
    out = nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception& e) {
    std::cerr << "menubuild: " << path << ": " << e.what() << "\n";
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string menuPath, partsPath, outPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--menu") menuPath = argv[i + 1];
    if (arg == "--parts") partsPath = argv[i + 1];
    if (arg == "--out") outPath = argv[i + 1];
  }
  if (menuPath.empty() || partsPath.empty() || outPath.empty()) {
    std::cerr << "usage: menubuild --menu MENU.json --parts PARTS.json --out SCENE.json\n";
    return 2;
  }
  nlohmann::json menu, parts;
  if (!ReadJson(menuPath, menu) || !ReadJson(partsPath, parts)) return 1;
  nlohmann::json scene;
  try {
    scene = menubuild::BuildMenuScene(menu, parts);
  } catch (const std::exception& e) {
    std::cerr << "menubuild: " << menuPath << ": " << e.what() << "\n";
    return 1;
  }
  std::ofstream out(outPath);
  out << scene.dump(1) << "\n";
  if (!out) {
    std::cerr << "menubuild: " << outPath << ": cannot be written\n";
    return 1;
  }
  return 0;
}
