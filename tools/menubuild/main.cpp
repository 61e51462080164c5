// menubuild: writes a menu scene from its description and the shared car parts.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/program_flags.h"
#include "menu_scene.h"

namespace {
// Turns the command line into three paths, parses the two input files, has BuildMenuScene merge
// them and writes the merged scene as JSON. Run opens the output only after the merge has
// succeeded, so an unreadable or malformed input leaves an earlier output file as it was. Failures
// to read or merge are reported where they occur, with the path, and what escapes Run is reported
// in main.
const cli::Program kProgram{
    "menubuild",
    "usage: menubuild --menu MENU.json --parts PARTS.json --out SCENE.json\n"
    "Writes a menu scene from its description and the shared car parts.\n"
    "       menubuild --help | --version\n"};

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

int Run(int argc, char** argv) {
  std::string menuPath, partsPath, outPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    // Picks the string that the option fills, so one piece of code below stores all three; given
    // twice, the later value wins.
    std::string* value = arg == "--menu"    ? &menuPath
                         : arg == "--parts" ? &partsPath
                         : arg == "--out"   ? &outPath
                                            : nullptr;
    if (value == nullptr) return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    // Must come before the ++i below: with the option last, argv[i + 1] is the null pointer that
    // ends argv, which a std::string cannot be assigned from.
    if (i + 1 >= argc) return cli::BadCommandLine(kProgram, arg + " needs a value");
    *value = argv[++i];
  }
  if (menuPath.empty() || partsPath.empty() || outPath.empty())
    return cli::BadCommandLine(kProgram, "--menu, --parts and --out are all needed");
  nlohmann::json menu, parts;
  // ReadJson has already printed the reason, and the || stops at the first file that fails.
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

}  // namespace

// A failure nobody foresaw (memory, a text the JSON writer refuses) still ends with a message.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "menubuild: " << e.what() << "\n";
    return 1;
  }
}
