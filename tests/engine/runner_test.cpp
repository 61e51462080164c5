// The program end to end: the headless runner (scripted input, --dump, --list-scenes, errors),
// and the window runs a newcomer meets first (no display, full screen, exit codes).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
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

// An X server of the test's own (Xvfb), without a window manager. The server picks a free
// display number itself (-displayfd), so parallel test runs never race for one.
class XServer {
 public:
  explicit XServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]), size = screen + "x24";
    pid_ = fork();
    if (pid_ == 0) {  // only calls that are safe between fork and exec
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (char c; read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The start of a command that runs on this server with Mesa's software GL; empty when the
  // server did not start. Under the sanitizers the leak check is off for that process: the
  // system's D-Bus library keeps memory at exit that no suppression can name (its frames are
  // lost), while the window code's own leaks are checked in-process by the window tests.
  std::string Env() const {
    if (display_.empty()) return "";
    return "env DISPLAY=" + display_ +
           " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 ";
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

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
      Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " +
            std::string(TILTRACE_BINARY) + " --scene Demo --frames 3 --prefs " + Prefs("p.sqlite"));
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_NE(run.out.find("no display"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--headless"), std::string::npos) << run.out;
  // The game's own message only: no Wayland probe complaining about the missing runtime folder.
  EXPECT_EQ(run.out.find("XDG_RUNTIME_DIR"), std::string::npos) << run.out;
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
  const XServer x("1280x720");
  ASSERT_NE(x.Env(), "") << "Xvfb did not start";
  struct Case {
    std::string what;
    std::string command;
  };
  const Case cases[] = {
      {"headless", game + " --headless"},
      {"in a window", x.Env() + game},
  };
  for (const Case& c : cases) {
    const RunResult run = Shell(c.command);
    EXPECT_EQ(run.exitCode, 2) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find("MainMenu.json: not valid JSON"), std::string::npos) << c.what << "\n"
                                                                                << run.out;
  }
}

TEST_F(Runner, FullScreenWithoutAWindowManagerDrawsTheWholeScreen) {
  const XServer x("1600x900");
  ASSERT_NE(x.Env(), "") << "Xvfb did not start";
  const std::string shot = (temp_.Path() / "full.png").string();
  const RunResult run = Shell(x.Env() + TILTRACE_BINARY + " --scene Demo --fullscreen --frames 3" +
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
