// The program end to end: the headless runner (scripted input, --dump, --list-scenes, errors),
// and the window runs a newcomer meets first (no display, full screen, exit codes).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <fstream>

#include "support/headless_session.h"
#include "support/test_http_server.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

struct RunResult {
  int exitCode;
  std::string out;
};

// Runs a shell command; stderr is folded into the output.
RunResult Shell(const std::string& commandLine) {
  const std::string command = commandLine + " 2>&1";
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

// Runs the game binary with the fixture content first.
RunResult Tiltrace(const std::string& args) {
  return Shell(std::string(TILTRACE_BINARY) + " --content " + TILTRACE_FIXTURE_CONTENT_DIR + " " +
               args);
}

// The start of a command that runs on its own X server without a window manager, with Mesa's
// software GL. The search for a free display starts away from xvfb-run's usual 99, which other
// test runs on the machine take.
std::string OnXvfb(const std::string& screen = "1280x720") {
  return "xvfb-run -a -n " + std::to_string(200 + getpid() % 500) + " -s \"-screen 0 " + screen +
         "x24\" env LIBGL_ALWAYS_SOFTWARE=1 ";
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
      {"--headless --scene Demo --frames 1 --screenshot " + Prefs("shot.png"),
       "--screenshot needs a window"},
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

TEST_F(Runner, WithoutADisplayAWindowRunStopsAndPointsToHeadless) {
  const RunResult run =
      Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(TILTRACE_BINARY) +
            " --scene Demo --frames 3 --prefs " + Prefs("p.sqlite"));
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_NE(run.out.find("no display"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--headless"), std::string::npos) << run.out;
}

TEST_F(Runner, AFailedSceneLoadExitsWithTwoInAWindowAsHeadless) {
  // The race's menu button leads to a scene file that is broken.
  const auto content = temp_.Path() / "content";
  std::filesystem::create_directories(content / "scenes");
  std::ofstream(content / "scenes" / "MainMenu.json") << "{ \"objects\": [";
  const std::string input = Write("menu.input", "2 call Engine.GotoMenu\n");
  const std::string game = std::string(TILTRACE_BINARY) + " --content " + content.string() +
                           " --scene Italy --frames 5 --input " + input + " --prefs " +
                           Prefs("p.sqlite");
  struct Case {
    std::string what;
    std::string command;
  };
  const Case cases[] = {
      {"headless", game + " --headless"},
      {"in a window", OnXvfb() + game},
  };
  for (const Case& c : cases) {
    const RunResult run = Shell(c.command);
    EXPECT_EQ(run.exitCode, 2) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find("MainMenu.json: not valid JSON"), std::string::npos) << c.what << "\n"
                                                                                << run.out;
  }
}

TEST_F(Runner, FullScreenWithoutAWindowManagerDrawsTheWholeScreen) {
  const std::string shot = (temp_.Path() / "full.png").string();
  const RunResult run =
      Shell(OnXvfb("1600x900") + TILTRACE_BINARY + " --scene Demo --fullscreen --frames 3" +
            " --screenshot " + shot + " --prefs " + Prefs("p.sqlite"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  int w = 0, h = 0, channels = 0;
  stbi_uc* png = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  // A frame drawn larger than its window leaves the part outside the window black.
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
    const stbi_uc* p = png + (y * w + x) * 3;
    EXPECT_GT(p[0] + p[1] + p[2], 60) << "corner " << x << "," << y << " is black";
  }
  stbi_image_free(png);
}

TEST(ScoreServerProgram, HelpPrintsTheUsage) {
  const std::filesystem::path program = testsupport::ScoreServerProcess::Program();
  ASSERT_FALSE(program.empty());
  const RunResult run = Shell(program.string() + " --help");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.rfind("usage: tiltrace_score_server", 0), 0u) << run.out;
}

}  // namespace
