// What every program's command line shares: --help, --version and how a bad line ends.
#pragma once

#include <string_view>

namespace cli {

// A bad command line ends every program with this code, after one message on stderr.
inline constexpr int kBadCommandLine = 2;

struct Program {
  const char* name;   // as it is run: "tiltrace", "refdriver", ...
  const char* usage;  // what --help prints, ending in a line break
};

// The game's version, the same for every program.
const char* Version();

// Answers "--help" (the usage on stdout) and "--version" ("NAME VERSION" on stdout); true when
// `arg` was one of them, and the program then ends with 0.
bool AnswerHelpOrVersion(const Program& program, std::string_view arg);

// Prints "NAME: MESSAGE (NAME --help shows the usage)" on stderr; returns kBadCommandLine.
int BadCommandLine(const Program& program, std::string_view message);

}  // namespace cli
