// The program's headless runner end to end: scripted input, --dump, --list-scenes, errors.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>

#include "support/headless_session.h"

namespace {

struct RunResult {
  int exitCode;
  std::string out;
};

// Runs the game binary with the fixture content first; stderr is folded into the output.
RunResult Tiltrace(const std::string& args) {
  const std::string command = std::string(TILTRACE_BINARY) + " --content " +
                              TILTRACE_FIXTURE_CONTENT_DIR + " " + args + " 2>&1";
  RunResult run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class Runner : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = temp_.Path() / name;
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Prefs(const std::string& name) { return (temp_.Path() / name).string(); }
  testsupport::TempDir temp_;
};

TEST_F(Runner, TheSameSceneAndInputGiveTheSameDump) {
  const std::string input = Write("demo.input",
                                  "# two presses and a call\n"
                                  "5 click ButtonFaster\n"
                                  "9 click ButtonFaster   # again\n"
                                  "12 call DemoSpinner.Reset\n");
  const std::string args = "--headless --scene Demo --frames 20 --dump --input " + input;
  const RunResult first = Tiltrace(args + " --prefs " + Prefs("a.sqlite"));
  const RunResult second = Tiltrace(args + " --prefs " + Prefs("b.sqlite"));
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out,
            "scene: Demo\n"
            "frame: 20\n"
            "label Counter: Spin: 45 deg/s\\nPresses: 2\n"
            "label Title: Tiltrace engine demo\n"
            "pref DemoPresses = 2\n");
}

TEST_F(Runner, ARaceOnTheGeneratedTrackDumpsTheSameEveryRun) {
  const std::string input = Write("race.input",
                                  "1 key up down\n"
                                  "150 tilt 0.3 -1 0\n"
                                  "170 enter ButtonFre 1\n"
                                  "190 exit ButtonFre 1\n"
                                  "200 tilt -0.2 -1 0\n");
  const std::string args =
      "--headless --scene Italy --frames 400 --dump --set-int SetupLevel=3 --set-int TotLap=1 "
      "--set-text TimeLimit=220000000 --input " +
      input;
  const RunResult first = Tiltrace(args + " --prefs " + Prefs("race-a.sqlite"));
  const RunResult second = Tiltrace(args + " --prefs " + Prefs("race-b.sqlite"));
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("scene: Italy\nframe: 400\n"), std::string::npos) << first.out;
  // Only the run-up to the line was driven: it starts the race clock and is stored as no lap.
  EXPECT_NE(first.out.find("label TextLap: LAP: 1/1\n"), std::string::npos) << first.out;
  EXPECT_EQ(first.out.find("pref BestLapITA"), std::string::npos) << first.out;
}

TEST_F(Runner, ListScenesNamesEveryScene) {
  const RunResult run = Tiltrace("--list-scenes");
  ASSERT_EQ(run.exitCode, 0);
  for (const char* name : {"Demo\n", "engine_order\n", "engine_third\n"}) {
    EXPECT_NE(run.out.find(name), std::string::npos) << name;
  }
}

TEST_F(Runner, BadInputStopsWithAMessageInsteadOfACrash) {
  struct Case {
    std::string args;
    std::string messageHas;
  };
  const std::string badLine = Write("bad.input", "1 key up down\n2 jump high\n");
  const std::string badFrame = Write("frame.input", "soon click ButtonFaster\n");
  const std::string unknownWidget = Write("widget.input", "2 click NoSuchButton\n");
  const Case cases[] = {
      {"--headless --scene Nowhere --frames 1", "unknown scene 'Nowhere'; known scenes:"},
      {"--headless --scene Demo --frames 1 --input " + badLine,
       "bad.input:2: unknown event 'jump'"},
      {"--headless --scene Demo --frames 1 --input " + badFrame,
       "frame.input:1: 'soon' is not a frame number"},
      {"--headless --scene Demo", "--headless needs --frames N"},
      {"--headless --scene Demo --frames 1 --dt -1", "--dt takes a positive number"},
      {"--bogus", "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    const RunResult run = Tiltrace(c.args + " --prefs " + Prefs("p.sqlite"));
    EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.messageHas), std::string::npos) << c.args << "\n" << run.out;
  }
  // An event naming a widget the scene lacks is reported and skipped; the run goes on.
  const RunResult run = Tiltrace("--headless --scene Demo --frames 3 --dump --prefs " +
                                 Prefs("w.sqlite") + " --input " + unknownWidget);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("widget.input:1: no shown widget 'NoSuchButton'"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("frame: 3"), std::string::npos);
}

}  // namespace
