// check_content SCENE.json...: starts each race scene with its own controller and reports every
// name it could not bind (missing, hidden or without what the controller uses).
#include <iostream>
#include <string>
#include <string_view>

#include "cli/program_flags.h"
#include "race_scene_check.h"

namespace {
const cli::Program kProgram{
    "check_content",
    "usage: check_content SCENE.json...\n"
    "Starts each race scene with the controller its camera runs and reports every name it could\n"
    "not bind; exits 1 when a scene has a problem.\n"
    "       check_content --help | --version\n"};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return cli::BadCommandLine(kProgram, "no scene file given");
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    if (arg.starts_with("-"))
      return cli::BadCommandLine(kProgram, "unknown option '" + std::string(arg) + "'");
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    const auto problems = checkcontent::CheckRaceScene(argv[i]);
    for (const std::string& p : problems) std::cerr << argv[i] << ": " << p << '\n';
    if (!problems.empty()) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
