// The intro on its generated scene: the fixed demo car, the lap by guidance alone, the device
// time, the version check against the reference score server and a test server, and the routes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "race/intro_drive.h"
#include "race/intro_lap.h"
#include "race/version_check.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"

namespace racetest {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

constexpr int kIntroLimitFrame = 541;  // the first frame at 60 a second that reaches 9001 ms

TEST(VersionCheck, ComparesWithThePointsRemoved) {
  struct Case {
    const char* what;
    const char* application;
    const char* reply;
    bool newer;
  };
  const Case cases[] = {
      {"1.2 against 1.3", "1.2", "VersioneAttuale=1.3", true},
      {"equal", "1.3", "VersioneAttuale=1.3", false},
      {"the server's is lower", "1.3", "VersioneAttuale=1.2", false},
      {"1.10 is 110, above 1.9 (19)", "1.10", "VersioneAttuale=1.9", false},
      {"three characters only: 1.10 announced is 11", "1.9", "VersioneAttuale=1.10", false},
      {"the marker inside other text", "1.0", "<p>VersioneAttuale=2.0</p>", true},
      {"no marker", "1.0", "Versione=2.0", false},
      {"fewer than three characters after it", "1.0", "VersioneAttuale=2.", false},
      {"not digits and points", "1.0", "VersioneAttuale=x.y", false},
      {"a sign is no digit", "1.0", "VersioneAttuale=-12", false},
      {"an application version that is not digits", "dev", "VersioneAttuale=9.9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(race::AnnouncesNewerVersion(c.application, c.reply), c.newer) << c.what;
  }
}

TEST(DeviceTime, MillisecondsInGeneralFormWithTheirFraction) {
  struct Case {
    common::Ticks ticks;
    const char* text;
  };
  for (const Case c : {Case{51234567, "5123.4567"}, Case{50000000, "5000"}, Case{1, "0.0001"},
                       Case{0, "0"}, Case{100000000000, "10000000"}}) {
    EXPECT_EQ(race::MillisecondsText(c.ticks), c.text) << c.ticks;
  }
}

// Scenes the intro may move to, each a bare camera, written for one test so a route is seen
// whatever the real screens do when they start.
class RouteTargets {
 public:
  RouteTargets() {
    fs::create_directories(dir_.Path() / "scenes");
    for (const char* name : {"Updates", "Welcome", "MainMenu"}) {
      std::ofstream(dir_.Path() / "scenes" / (std::string(name) + ".json"))
          << R"({"objects": [{"name": "Camera", "camera": {"fov": 60}}]})";
    }
  }
  const fs::path& Dir() const { return dir_.Path(); }

 private:
  testsupport::TempDir dir_;
};

// An intro that never asks for the version: no reply ever comes.
void WithoutVersionQuery(engine::ScriptRegistry& registry) {
  registry.Add("Calibrazione", [] { return std::make_unique<race::IntroLap>(); });
}

struct IntroOptions {
  std::string serverUrl;  // empty: a closed port
  int game = 0;
  std::string input;
  bool asksVersion = true;
  std::optional<int> sliderTilt;

  IntroOptions& Server(std::string url) {
    serverUrl = std::move(url);
    return *this;
  }
  IntroOptions& CareerStage(int value) {
    game = value;
    return *this;
  }
  IntroOptions& Input(std::string text) {
    input = std::move(text);
    return *this;
  }
  IntroOptions& NoVersionQuery() {
    asksVersion = false;
    return *this;
  }
  IntroOptions& SliderTilt(int value) {
    sliderTilt = value;
    return *this;
  }
};

class Intro {
 public:
  explicit Intro(const IntroOptions& o) : session_(Options(o, targets_.Dir())) {
    session_.Prefs().SetInt("Game", o.game);
    if (o.sliderTilt) session_.Prefs().SetInt("SliderTilt", *o.sliderTilt);
    booted_ = session_.Boot();
  }

  bool Booted() const { return booted_; }
  testsupport::HeadlessSession& Session() { return session_; }
  const std::string& SceneName() { return session_.CurrentScene().Name(); }
  bool InIntro() { return !session_.GetPlatform().Failed() && SceneName() == "Intro"; }
  race::IntroLap& Script() {
    race::IntroLap* script = session_.FindScript<race::IntroLap>("Camera");
    EXPECT_NE(script, nullptr);
    return *script;
  }
  const race::RaceState& State() { return Script().State(); }
  engine::Object& Object(const std::string& name) {
    return *session_.CurrentScene().FindIncludingHidden(name);
  }
  std::string Text(const std::string& label) { return Object(label).GetWidget()->Text(); }

  // Runs frame by frame while the intro lasts, up to `frames`; calls `each` after every frame
  // the intro is still on. Returns the frame after which the scene changed (0: it did not).
  template <class Each>
  int RunWhileOn(int frames, Each each) {
    for (int frame = 1; frame <= frames; ++frame) {
      session_.RunFrames(1);
      if (!InIntro()) return frame;
      each(frame);
    }
    return 0;
  }
  int RunWhileOn(int frames) {
    return RunWhileOn(frames, [](int) {});
  }

 private:
  static testsupport::SessionOptions Options(const IntroOptions& o, const fs::path& targets) {
    testsupport::SessionOptions options;
    options.scene = "Intro";
    options.input = o.input;
    options.serverUrl =
        o.serverUrl.empty()
            ? "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::ClosedPort()) + "/"
            : o.serverUrl;
    options.frontContentDirs = {targets};
    if (!o.asksVersion) options.registerExtra = WithoutVersionQuery;
    return options;
  }

  RouteTargets targets_;
  testsupport::HeadlessSession session_;
  bool booted_ = false;
};

TEST(Intro, StartsWithTheFixedDemoCar) {
  Intro intro(IntroOptions().SliderTilt(-20));
  ASSERT_TRUE(intro.Booted()) << intro.Session().Failure();
  const race::RaceState& s = intro.State();
  EXPECT_EQ(s.setup.setupLevel, 2);
  EXPECT_EQ(s.setup.brakePower, 0.65f);
  EXPECT_EQ(s.setup.horsepower, 1.0f);
  EXPECT_EQ(s.setup.guidanceWeightCeiling, 0.35f);
  EXPECT_EQ(s.setup.grip, 30.0f);
  EXPECT_EQ(s.setup.rollPerSteer, 2.6f);
  EXPECT_EQ(s.setup.turnRate, 85.0f);  // the stored sensitivity is not read
  EXPECT_EQ(s.timing.totalLaps, 1);
  EXPECT_EQ(s.timing.timeLimit, 99999);
  EXPECT_TRUE(intro.Object("bodyKit").ShownSelf());
  EXPECT_FALSE(intro.Object("spoiler").ShownSelf());
  EXPECT_FALSE(intro.Object("RuoteStd").ShownSelf());
  EXPECT_TRUE(intro.Object("ruoteGrosse").ShownSelf());
  EXPECT_FALSE(intro.Object("scarico").ShownSelf());
  EXPECT_EQ(intro.Object("bodyKit").GetMaterial(), s.parts.yellowColour);
  EXPECT_EQ(intro.Object("panda").GetMaterial(), s.parts.yellowSkin);
  EXPECT_NE(intro.Object("spoiler").GetMaterial(), s.parts.yellowColour);
  EXPECT_NE(s.parts.yellowColour, nullptr);
  EXPECT_EQ(intro.Text("LimitTime"), "00:00.009");
  EXPECT_EQ(intro.Text("TextLap"), "LAP: 0/1");
  EXPECT_EQ(intro.Text("TextResults"), "");
  EXPECT_FALSE(intro.Object("ImageLogo").ShownSelf());
  EXPECT_FALSE(intro.Object("ImgWin").ShownSelf());
  EXPECT_TRUE(intro.Session().GetPlatform().GetDevice().KeepScreenOnRequested());
}

TEST(Intro, DrivesOneLapByItselfAndShowsTheDeviceTime) {
  Intro intro(IntroOptions().NoVersionQuery());
  ASSERT_TRUE(intro.Booted()) << intro.Session().Failure();
  std::optional<int> firstCrossing, lapEnd;
  engine::Duration lapTime{0};
  std::string endText;
  float furthestFromCamera = 0.0f, worstAim = 1.0f;
  intro.RunWhileOn(60 * 8, [&](int frame) {
    const race::RaceState& s = intro.State();
    EXPECT_EQ(s.input.pedal, 1);
    if (!firstCrossing && s.timing.lapsDriven == 1) {
      firstCrossing = frame;
      // The first crossing only starts the race clock.
      EXPECT_TRUE(s.timing.raceClock.IsRunning());
      EXPECT_FALSE(s.timing.ended);
      EXPECT_EQ(intro.Text("TextResults"), "");
      EXPECT_EQ(intro.Text("TextLap"), "LAP: 1/1");
    }
    if (!lapEnd && s.timing.ended) {
      lapEnd = frame;
      EXPECT_EQ(s.timing.lapsDriven, 2);
      EXPECT_EQ(intro.Text("TextLap"), "LAP: 2/1");
      lapTime = s.timing.raceTime;
      endText = intro.Text("TextResults");
    }
    // The camera keeps the car in view from where it stands.
    const engine::Vec3 toCar =
        intro.Object("supercar").WorldPosition() - intro.Object("Camera").WorldPosition();
    const engine::Vec3 forward = intro.Object("Camera").TransformDirection({0, 0, 1});
    worstAim = std::min(worstAim, glm::dot(glm::normalize(toCar), forward));
    furthestFromCamera = std::max(furthestFromCamera, glm::length(toCar));
  });
  ASSERT_TRUE(firstCrossing.has_value());
  ASSERT_TRUE(lapEnd.has_value());
  EXPECT_GT(*firstCrossing, 60);  // more than a second after the scene start
  const common::Ticks lap = common::ToTicks(lapTime);
  // The time between the two crossings, in milliseconds with their fraction.
  EXPECT_NEAR(static_cast<double>(lap) / 10000.0, (*lapEnd - *firstCrossing) * 1000.0 / 60.0, 17.0);
  // The lap end is shown again on each frame the car stays on the line, with the growing time;
  // the store and the label keep the last of them.
  const std::string stored = intro.Session().Prefs().GetString("TimeAccelIniz");
  EXPECT_NEAR(std::stod(stored), static_cast<double>(lap) / 10000.0, 51.0) << stored;
  EXPECT_EQ(intro.Text("TextResults"),
            "YOUR DEVICE TIME: " +
                common::LapClockText(common::FromTicks(std::llround(std::stod(stored) * 10000))));
  EXPECT_EQ(endText, "YOUR DEVICE TIME: " + common::LapClockText(lapTime));
  EXPECT_TRUE(intro.Object("ImageLogo").ShownSelf());
  EXPECT_FALSE(intro.Object("ImgWin").ShownSelf());
  EXPECT_FALSE(intro.Object("ImgLose").ShownSelf());
  EXPECT_THAT(intro.Text("TotTime"), StartsWith("TEMPO: "));
  EXPECT_GT(worstAim, 0.999f);
  EXPECT_GT(furthestFromCamera, 10.0f);  // the car did go round
}

TEST(Intro, PedalsAndKeysChangeNothing) {
  const std::string everything =
      "1 key down down\n5 enter ButtonFre\n30 exit ButtonFre\n30 enter ButtonAcc\n"
      "40 axis Horizontal -1\n50 tilt 0.8 -0.5 0\n60 key up down\n";
  Intro driven(IntroOptions().Input(everything).NoVersionQuery());
  Intro alone(IntroOptions().NoVersionQuery());
  driven.Session().RunFrames(200);
  alone.Session().RunFrames(200);
  const engine::Vec3 a = driven.Object("supercar").WorldPosition();
  const engine::Vec3 b = alone.Object("supercar").WorldPosition();
  EXPECT_EQ(a, b);
  EXPECT_EQ(driven.State().drive.speed, alone.State().drive.speed);
  EXPECT_FALSE(driven.State().pedals.fingerOnThrottle);
  EXPECT_FALSE(driven.State().pedals.fingerOnBrake);
}

TEST(Intro, SkipControlGoesToTheMainMenuAtOnce) {
  Intro intro(IntroOptions().Input("10 click ButtonMenu\n"));
  ASSERT_TRUE(intro.Booted());
  EXPECT_EQ(intro.RunWhileOn(60), 10);
  EXPECT_EQ(intro.SceneName(), "MainMenu");
}

TEST(Intro, WithoutALapEndTheMainMenuFollowsAt9001Ms) {
  struct Case {
    const char* what;
    int game;
  };
  for (const Case c : {Case{"a new player", 0}, Case{"a player with a career", 3}}) {
    Intro intro(IntroOptions().CareerStage(c.game).NoVersionQuery());
    engine::Object& car = intro.Object("supercar");
    const engine::Vec3 start = car.WorldPosition();
    const engine::Quat facing = car.WorldRotation();
    // The car is held at its start every frame, so it never reaches the line.
    const int left = intro.RunWhileOn(60 * 10, [&](int) {
      car.SetWorldPosition(start);
      car.SetWorldRotation(facing);
    });
    EXPECT_EQ(left, kIntroLimitFrame) << c.what;
    EXPECT_EQ(intro.SceneName(), "MainMenu") << c.what;
  }
}

using Kind = common::RequestOutcome::Kind;

// What the intro does with the version reply it gets, and where it goes 2.1 s after the first
// of the notice and the lap end.
struct RouteCase {
  const char* what;
  int status;
  std::string body;  // the test server's reply
  int game;
  bool notice;
  const char* route;
  std::optional<Kind> outcome;  // how the query ended, by the second frame (none: not asked)
};

void ExpectRoute(Intro& intro, const RouteCase& c) {
  ASSERT_TRUE(intro.Booted()) << c.what;
  std::optional<int> lapEnd;
  bool noticeShown = false;
  const int left = intro.RunWhileOn(kIntroLimitFrame, [&](int frame) {
    if (frame == 2) {
      EXPECT_EQ(intro.Script().VersionOutcome(), c.outcome) << c.what;
    }
    if (intro.Text("TextResults") == "New UPDATE available!") noticeShown = true;
    if (!lapEnd && intro.State().timing.lapsDriven == 2) lapEnd = frame;
  });
  EXPECT_EQ(noticeShown, c.notice) << c.what;
  EXPECT_EQ(intro.SceneName(), c.route) << c.what;
  if (c.notice) {
    // The notice came with the reply, at the first frame: 2.1 s later, before the lap ends.
    EXPECT_NEAR(left, 1 + 127, 1) << c.what;
    EXPECT_FALSE(lapEnd.has_value()) << c.what;
  } else {
    ASSERT_TRUE(lapEnd.has_value()) << c.what;
    EXPECT_NEAR(left, *lapEnd + 127, 1) << c.what;
  }
}

// The application's version is the build's (a version x.y: 9.9 is above it, 0.0 below).
const std::string kBuild = TILTRACE_VERSION_TEXT;

TEST(IntroRoutes, ByTheTestServersReply) {
  const RouteCase cases[] = {
      {"a newer version", 200, "VersioneAttuale=9.9", 0, true, "Updates", Kind::Reply},
      {"a newer version, career begun", 200, "<p>VersioneAttuale=9.9</p>", 5, true, "Updates",
       Kind::Reply},
      {"equal, new player", 200, "VersioneAttuale=" + kBuild, 0, false, "Welcome", Kind::Reply},
      {"equal, career begun", 200, "VersioneAttuale=" + kBuild, 1, false, "MainMenu", Kind::Reply},
      {"lower", 200, "VersioneAttuale=0.0", 3, false, "MainMenu", Kind::Reply},
      {"no marker", 200, "<html>maintenance</html>", 0, false, "Welcome", Kind::Reply},
      {"too short after the marker", 200, "VersioneAttuale=2", 0, false, "Welcome", Kind::Reply},
      {"not digits and points", 200, "VersioneAttuale=abc", 1, false, "MainMenu", Kind::Reply},
      {"a server error changes nothing", 500, "boom", 0, false, "Welcome", Kind::HttpStatus},
  };
  for (const RouteCase& c : cases) {
    testsupport::TestHttpServer server;
    server.Fallback({c.status, c.body});
    Intro intro(IntroOptions().Server(server.BaseUrl()).CareerStage(c.game));
    ExpectRoute(intro, c);
    EXPECT_EQ(server.Requests("/?Stato=Versione"), 1) << c.what;
  }
}

TEST(IntroRoutes, WithoutAReplyOrWithANetworkError) {
  const RouteCase noReply{"no reply", 0, "", 1, false, "MainMenu", std::nullopt};
  Intro silent(IntroOptions().CareerStage(1).NoVersionQuery());
  ExpectRoute(silent, noReply);
  const RouteCase refused{"connection refused", 0, "", 0, false, "Welcome", Kind::NetworkError};
  Intro offline(IntroOptions().CareerStage(0));
  ExpectRoute(offline, refused);
}

TEST(IntroRoutes, ByTheReferenceScoreServersVersion) {
  const RouteCase cases[] = {
      {"it announces a newer one", 200, "9.9", 0, true, "Updates", Kind::Reply},
      {"it announces the build's", 200, kBuild, 0, false, "Welcome", Kind::Reply},
  };
  for (const RouteCase& c : cases) {
    testsupport::TempDir folder;
    testsupport::ScoreServerProcess server(folder.Path() / "scores.sqlite", c.body);
    ASSERT_TRUE(server.Started()) << server.Failure();
    Intro intro(IntroOptions().Server(server.BaseUrl()).CareerStage(c.game));
    ExpectRoute(intro, c);
  }
}

}  // namespace
}  // namespace racetest
