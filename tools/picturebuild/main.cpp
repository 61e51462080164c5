// picturebuild: draws the game's pictures (flags, pedals, badges, rewards, road surfaces) into
// PNG files of its content.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/program_flags.h"
#include "game_art.h"
#include "png_file.h"

namespace {
// Collects the font, the folder and the picture names, loads the font, draws every picture in
// memory and only then writes them out in the order given. Drawing first means that one unknown
// name stops the run before the folder or a file is made. A failed write ends the run at once, and
// the pictures written before it stay on disk.
const cli::Program kProgram{
    "picturebuild",
    "usage: picturebuild --font FONT.ttf --out DIR NAME.png...\n"
    "Draws each named picture of the game into DIR/NAME.png, its words in the given font.\n"
    "       picturebuild --help | --version\n"};

int Run(int argc, char** argv) {
  std::string fontPath, outDir;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    // Whatever does not start with a dash is a picture name, so names and options may be mixed. An
    // option's value is consumed further down and never reaches this test, so it may start with a
    // dash.
    if (!arg.starts_with("-")) {
      names.push_back(arg);
      continue;
    }
    std::string* value = arg == "--font" ? &fontPath : arg == "--out" ? &outDir : nullptr;
    if (value == nullptr) return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    if (i + 1 >= argc) return cli::BadCommandLine(kProgram, arg + " needs a value");
    *value = argv[++i];
  }
  if (fontPath.empty() || outDir.empty() || names.empty())
    return cli::BadCommandLine(kProgram, "--font, --out and at least one picture are all needed");

  picturebuild::PictureFont font;
  std::string error;
  if (!font.Load(fontPath, error)) {
    std::cerr << "picturebuild: " << error << "\n";
    return 1;
  }
  // Runs parallel to `names`: pictures[i] is drawn from names[i] here and written under that name
  // below.
  std::vector<engine::Picture> pictures(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!picturebuild::DrawGameArt(names[i], font, pictures[i]))
      return cli::BadCommandLine(kProgram, "the game draws no picture named '" + names[i] + "'");
  }
  std::error_code made;
  // The error_code overload reports failure without throwing, and a folder that already exists is
  // no failure. If the folder is still missing afterwards, the first WritePng fails and its
  // message names the file.
  std::filesystem::create_directories(outDir, made);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::filesystem::path file = std::filesystem::path(outDir) / names[i];
    if (!picturebuild::WritePng(pictures[i], file)) {
      std::cerr << "picturebuild: " << file.string() << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

// A failure nobody foresaw (memory, a folder that cannot be made) still ends with a message.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "picturebuild: " << e.what() << "\n";
    return 1;
  }
}
