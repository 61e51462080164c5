// Every program answers its command line the same way: --help prints the usage on stdout and
// exits 0, --version prints the program's name and the game's version and exits 0, and an
// unknown or bad argument prints one message on stderr and exits 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_session.h"

namespace {

// Runs each program as a child process and compares its exit code, stdout and stderr with one of a
// few fixed kinds of answer. A test builds a table of cases and hands it to Check, which passes
// each one to RunProgram and picks the expectations by the case's Answer. The first-run test calls
// RunProgram itself, because it also has to prepare a data folder and look inside it afterwards.
// Files that the runs read or write are kept in the fixture's temporary folder.
struct ProgramRun {
  // Stays -1 when the command could not be started or was ended by a signal. No case expects -1,
  // so either one fails its test.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program args` with stdout and stderr kept apart; the game never waits for a display.
ProgramRun RunProgram(const std::string& program, const std::string& args,
                      const std::filesystem::path& errFile) {
  // The shell splits this string, so `args` can hold several options and `program` can itself
  // begin with an `env NAME=value` prefix. Paths put into it must therefore hold no spaces or
  // shell characters. With stdin on /dev/null, a program that reads input gets end of file instead
  // of hanging the test.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + program + " " + args + " 2>" +
                              errFile.string() + " </dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // Null means that no pipe or process could be made. A program that does not exist still gives a
  // pipe, and shows up later as exit code 127.
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  // Waits for the child to end, so it must come before the stderr file is read, or the text could
  // be incomplete. The result is a wait status, not the exit code: on Linux an exit with 2 arrives
  // as 512, and WEXITSTATUS turns it back into 2.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ostringstream err;
  // Inserting an empty file sets the stream's fail bit, but str() still gives "", which is what a
  // quiet run should report.
  err << std::ifstream(errFile).rdbuf();
  run.err = err.str();
  return run;
}

// Usage, Version and OneError are the exact answers of the game and its tools; the score server
// keeps its own wording, so for it Named (its name first on stdout, exit 0) and Refused (a
// message on stderr, exit 2) are checked.
enum class Answer { Usage, Version, OneError, Named, Refused };

// `what` only labels a failure; `program` is the path to run, while `name` is the text expected in
// the output.
struct Case {
  std::string what;
  std::string name;  // as the program calls itself
  std::string program;
  std::string args;
  Answer answer;
};

class ProgramCommandLines : public ::testing::Test {
 protected:
  // The checks are EXPECTs, so one failing case does not hide those after it. All cases share one
  // stderr file, which the shell's `2>` empties at the start of each run.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const ProgramRun run = RunProgram(c.program, c.args, temp_.Path() / "stderr.txt");
      const std::string shown =
          c.what + ": " + c.name + " " + c.args + "\nstdout: " + run.out + "\nstderr: " + run.err;
      switch (c.answer) {
        case Answer::Usage:
          EXPECT_EQ(run.exitCode, 0) << shown;
          // rfind with position 0 can match only at the very start, so this is a prefix test:
          // usage text further down the output does not pass.
          EXPECT_EQ(run.out.rfind("usage: " + c.name, 0), 0u) << shown;
          EXPECT_EQ(run.err, "") << shown;
          break;
        case Answer::Version:
          EXPECT_EQ(run.exitCode, 0) << shown;
          EXPECT_EQ(run.out, c.name + " " + TILTRACE_PROJECT_VERSION + "\n") << shown;
          break;
        case Answer::OneError:
          EXPECT_EQ(run.exitCode, 2) << shown;
          EXPECT_EQ(run.out, "") << shown;
          EXPECT_EQ(run.err.rfind(c.name + ": ", 0), 0u) << shown;
          // Exactly one newline means one finished line: a message without its line end counts 0,
          // and a second line makes it 2.
          EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown;
          break;
        case Answer::Named:
          EXPECT_EQ(run.exitCode, 0) << shown;
          // The space after the name makes it a whole word; what follows it is left free.
          EXPECT_EQ(run.out.rfind(c.name + " ", 0), 0u) << shown;
          break;
        case Answer::Refused:
          EXPECT_EQ(run.exitCode, 2) << shown;
          EXPECT_EQ(run.out, "") << shown;
          EXPECT_NE(run.err, "") << shown;
          break;
      }
    }
  }
  // The temporary stream is closed at the end of its statement, so the file is complete before the
  // returned path reaches a program.
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = temp_.Path() / name;
    std::ofstream(path) << text;
    return path.string();
  }
  // googletest builds a new fixture for each test, so tests do not see each other's files.
  testsupport::TempDir temp_;
};

TEST_F(ProgramCommandLines, TheGameRefusesABadLineWithOneMessage) {
  const std::string game = TILTRACE_BINARY;
  // Begins with a space because it is appended to other arguments. It points the headless runs at
  // a preferences file in the temporary folder.
  const std::string prefs = " --prefs " + (temp_.Path() / "p.sqlite").string();
  // Cut off after the colon, so it fails as JSON; the next file parses, but gives `ghost` a
  // number.
  const std::string broken = Write("broken.json", "{ \"serverUrl\": ");
  const std::string wrongType = Write("ghost.json", "{ \"ghost\": 3 }");
  const std::vector<Case> cases = {
      {"help", "tiltrace", game, "--help", Answer::Usage},
      {"version", "tiltrace", game, "--version", Answer::Version},
      {"unknown option", "tiltrace", game, "--bogus", Answer::OneError},
      {"missing settings file", "tiltrace", game,
       "--settings /nonexistent/settings.json --list-scenes", Answer::OneError},
      {"settings file that is not JSON", "tiltrace", game,
       "--settings " + broken + " --list-scenes", Answer::OneError},
      {"settings file with a wrong value", "tiltrace", game,
       "--settings " + wrongType + " --list-scenes", Answer::OneError},
      {"missing content folder", "tiltrace", game, "--content /nonexistent --list-scenes",
       Answer::OneError},
      {"server that is not an address", "tiltrace", game,
       "--headless --scene Demo --frames 1 --server notaurl" + prefs, Answer::OneError},
      {"server without a host", "tiltrace", game,
       "--headless --scene Demo --frames 1 --server http://" + prefs, Answer::OneError},
      {"headless run without a scene", "tiltrace", game, "--headless --frames 5" + prefs,
       Answer::OneError},
  };
  Check(cases);
}

TEST_F(ProgramCommandLines, EveryToolAnswersHelpVersionAndABadLine) {
  std::vector<Case> cases;
  const std::pair<const char*, const char*> tools[] = {
      {"check_content", TILTRACE_CHECK_CONTENT},
      {"refdriver", TILTRACE_REFDRIVER},
      {"trackbuild", TILTRACE_TRACKBUILD},
      {"menubuild", TILTRACE_MENUBUILD},
      {"picturebuild", TILTRACE_PICTUREBUILD},
      {"tiltrace_replay_verifier", TILTRACE_REPLAY_VERIFIER},
  };
  // Three shared cases for each of the six tools make 18; the cases added below are particular to
  // one tool.
  for (const auto& [name, program] : tools) {
    cases.push_back({"help", name, program, "--help", Answer::Usage});
    cases.push_back({"version", name, program, "--version", Answer::Version});
    cases.push_back({"unknown option", name, program, "--bogus", Answer::OneError});
  }
  const std::string refdriver = TILTRACE_REFDRIVER, trackbuild = TILTRACE_TRACKBUILD;
  cases.push_back({"no scene", "refdriver", refdriver, "--laps 2", Answer::OneError});
  cases.push_back(
      {"level out of range", "refdriver", refdriver, "--scene Italy --level 9", Answer::OneError});
  cases.push_back({"flag without its value", "refdriver", refdriver, "--scene", Answer::OneError});
  // The recording's folder exists here, so the frame step is what gets refused; the next case
  // keeps the default step and names a folder that was never made.
  cases.push_back({"a recording at another frame rate", "refdriver", refdriver,
                   "--scene Italy --dt 0.0333333 --record " + (temp_.Path() / "lap.input").string(),
                   Answer::OneError});
  cases.push_back({"a recording nowhere to write", "refdriver", refdriver,
                   "--scene Italy --record " + (temp_.Path() / "missing" / "lap.input").string(),
                   Answer::OneError});
  cases.push_back({"nothing to write", "trackbuild", trackbuild,
                   "--track content/tracks/Italy.json", Answer::OneError});
  cases.push_back({"no scene file", "check_content", TILTRACE_CHECK_CONTENT, "", Answer::OneError});
  // TILTRACE_FONT_FILE must be a string literal, since it is joined to its neighbours at compile
  // time. Font and output folder are both given, leaving the picture as the only thing wrong.
  const std::string drawInto = "--font " TILTRACE_FONT_FILE " --out " + temp_.Path().string();
  cases.push_back(
      {"no picture to draw", "picturebuild", TILTRACE_PICTUREBUILD, drawInto, Answer::OneError});
  cases.push_back({"a picture the game does not draw", "picturebuild", TILTRACE_PICTUREBUILD,
                   drawInto + " flag-xyz.png", Answer::OneError});
  cases.push_back({"no replay file", "tiltrace_replay_verifier", TILTRACE_REPLAY_VERIFIER, "",
                   Answer::OneError});
  Check(cases);
}

// A fresh data folder is a new player's: nothing about its missing files is worth a line.
TEST_F(ProgramCommandLines, AFirstRunOnAFreshDataFolderSaysNothing) {
  struct Quiet {
    std::string what;
    std::string args;
  };
  const Quiet cases[] = {
      {"the intro", "--scene Intro --frames 400"},
      {"a first race, up to its result", "--scene Italy --frames 1500 --input " +
                                             std::string(TILTRACE_SOURCE_DIR) +
                                             "/docs/examples/italy-lap.input --set-int "
                                             "SetupLevel=3 --set-int TotLap=1 --set-text "
                                             "TimeLimit=220000000"},
  };
  for (const Quiet& c : cases) {
    const auto data = temp_.Path() / "fresh";
    // Both cases use the same path, so without this the second would find the preferences left by
    // the first. On the first pass there is nothing to remove, which is not an error.
    std::filesystem::remove_all(data);
    const ProgramRun run = RunProgram("env XDG_DATA_HOME=" + data.string() + " " + TILTRACE_BINARY,
                                      "--headless " + c.args, temp_.Path() / "stderr.txt");
    EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.err;
    EXPECT_EQ(run.err, "") << c.what;
    // Shows that the run really used this folder; otherwise silence could just mean that it found
    // existing files elsewhere.
    EXPECT_TRUE(std::filesystem::exists(data / "tiltrace" / "prefs.sqlite")) << c.what;
  }
}

TEST_F(ProgramCommandLines, TheScoreServerAnswersHelpVersionAndABadLine) {
  const std::string server = TILTRACE_SCORE_SERVER;
  Check({
      {"help", "tiltrace_score_server", server, "--help", Answer::Usage},
      {"version", "tiltrace_score_server", server, "--version", Answer::Named},
      {"unknown option", "tiltrace_score_server", server, "--bogus", Answer::Refused},
  });
}

}  // namespace
