// What every program's command line shares: --help, --version and how a bad line ends.
#include "cli/program_flags.h"

#include <iostream>

namespace cli {

const char* Version() {
  return TILTRACE_PROGRAM_VERSION;
}

bool AnswerHelpOrVersion(const Program& program, std::string_view arg) {
  if (arg == "--help" || arg == "-h") {
    std::cout << program.usage;
    return true;
  }
  if (arg == "--version") {
    std::cout << program.name << ' ' << Version() << '\n';
    return true;
  }
  return false;
}

int BadCommandLine(const Program& program, std::string_view message) {
  std::cerr << program.name << ": " << message << " (" << program.name
            << " --help shows the usage)\n";
  return kBadCommandLine;
}

}  // namespace cli
