// The start count over the fly-in, the wrong-way and back-away hints, the over-limit banner and
// the result panel's RETRY and CONTINUE, on "Italy" (its real HUD) and the wall fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scripted_input.h"
#include "race/lap_gaps.h"
#include "race/race_guide.h"
#include "race/start_count.h"
#include "race/track_map.h"
#include "race_session.h"

namespace racetest {
namespace {

// What "Italy" holds for a career race of stage 3 with a 60 s limit.
RaceSeed ItalySeed() {
  // The limit is text in units of 100 ns, so 600000000 is 60 s. Both values equal RaceSeed's
  // defaults; naming them here keeps these tests the same if the defaults change.
  return RaceSeed().CareerStage(3).Limit("600000000");
}

// The lookup finds hidden objects too, so a hidden widget gives false, while a name the scene
// lacks is reported as a test failure by Object().
bool Shown(RaceSession& race, const std::string& name) {
  return race.Object(name).ShownSelf();
}

// Frame n fits step n - 1 of the count: frame 34 is step 33, still under a third of 100, and frame
// 35 is step 34, just past it. GO covers steps 100 to 144.
TEST(StartCount, CountsThreeTwoOneOverTheFlyInThenGo) {
  RaceSession race(ItalySeed(), "", "Italy");
  ASSERT_TRUE(race.Booted());
  struct Phase {
    const char* what;
    int frame;         // the frame the check follows
    const char* text;  // "" : the count is hidden
  };
  // The fly-in runs frames 1 to 100; GO stays 45 steps after it.
  const Phase phases[] = {{"first fly-in step", 1, "3"},
                          {"end of the first third", 34, "3"},
                          {"second third", 35, "2"},
                          {"end of the second third", 67, "2"},
                          {"last third", 68, "1"},
                          {"last fly-in step", 100, "1"},
                          {"the car's first step", 101, "GO"},
                          {"GO's last step", 145, "GO"},
                          {"after GO", 146, ""},
                          {"well into the race", 400, ""}};
  int frame = 0;
  for (const Phase& phase : phases) {
    // The table holds frames counted from the start of the race, so its rows must ascend; from 35
    // to 67 this runs 32 frames.
    race.Frames(phase.frame - frame);
    frame = phase.frame;
    const std::string expected = phase.text;
    EXPECT_EQ(Shown(race, "StartCount"), !expected.empty()) << phase.what;
    if (!expected.empty()) {
      EXPECT_EQ(race.Text("StartCount"), expected) << phase.what;
    }
  }
}

TEST(StartCount, TheFunctionSplitsAnyFlyInIntoThirds) {
  using race::StartCount;
  EXPECT_EQ(race::StartCountAt(-1, 100), StartCount::None);
  EXPECT_EQ(race::StartCountAt(0, 0), StartCount::None);  // a controller without a fly-in
  // In a fly-in of three steps each step is one third. Step 1 lies exactly on the first boundary
  // and already belongs to the second third.
  EXPECT_EQ(race::StartCountAt(1, 3), StartCount::Two);
  EXPECT_EQ(race::StartCountAt(3, 3), StartCount::Go);
  // The end of GO is exclusive: the last step that shows it is the fly-in's length plus kGoSteps -
  // 1.
  EXPECT_EQ(race::StartCountAt(3 + race::kGoSteps, 3), StartCount::None);
}

TEST(WrongWay, WarnsWhileReversingTowardsTheStartUntilTheFaultBoxEndsTheRace) {
  RaceSession race(ItalySeed(), "101 key down down\n", "Italy");
  ASSERT_TRUE(race.Booted());
  // These frames are the whole fly-in. The brake key goes down at frame 101, so the car has not
  // moved yet.
  race.Frames(100);
  EXPECT_FALSE(Shown(race, "HintWrongWay")) << "standing at the start";
  race.Frames(60);
  // Makes sure the car really rolls backwards before the hint is judged.
  ASSERT_LT(race.State().drive.speed, 0.0f);
  EXPECT_TRUE(Shown(race, "HintWrongWay")) << "reversing towards the fault box";
  race.Frames(100);
  ASSERT_TRUE(race.State().timing.disqualified);
  EXPECT_FALSE(Shown(race, "HintWrongWay")) << "the race is over";
}

TEST(WrongWay, DrivingForwardOverTheLineNeverWarns) {
  RaceSession race(ItalySeed(), "101 key up down\n", "Italy");
  ASSERT_TRUE(race.Booted());
  // Looks once a second, at frames 60 to 360; the first look falls in the fly-in.
  for (int second = 0; second < 6; ++second) {
    race.Frames(60);
    EXPECT_FALSE(Shown(race, "HintWrongWay")) << "second " << second;
  }
  // Without this the test would also pass with a car that never reached the line.
  EXPECT_GT(race.State().timing.lapsDriven, 0) << "the line was crossed";
}

// race_wall: the wall "MuroFondo" across the road, its near face at z 59.5.
struct WallCase {
  const char* what;
  const char* input;
  // Counted from the end of the fly-in, while the frames in `input` count from the start of the
  // race: a key let go at 400 is let go 300 frames after the fly-in.
  int framesAfterFlyIn;
  bool hint;
};

class BackAwayHint : public ::testing::TestWithParam<WallCase> {};

TEST_P(BackAwayHint, ShowsOnlyAfterTwoSecondsPushingAWall) {
  const WallCase& c = GetParam();
  RaceSession race(RaceSeed().Level(3), c.input, "race_wall");
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Frames(c.framesAfterFlyIn);
  EXPECT_EQ(race.State().guide.pinnedAgainstWall, c.hint) << c.what;
}

// At 60 frames a second the wall is reached after about 150 frames. After 220 the car has pushed
// for about 70, short of the 120 that make two seconds. In the last two cases the throttle is let
// go at frame 300 after the fly-in, about 150 frames into the push, so they check that the hint
// goes away again. The index names the cases because gtest allows no spaces in a test name.
INSTANTIATE_TEST_SUITE_P(
    Walls, BackAwayHint,
    ::testing::Values(
        // At level 3 the car reaches the wall in about 2.5 s.
        WallCase{"throttle held, not yet at the wall", "101 key up down\n", 120, false},
        WallCase{"throttle held, under 2 s against the wall", "101 key up down\n", 220, false},
        WallCase{"throttle held, long against the wall", "101 key up down\n", 600, true},
        WallCase{"throttle let go at the wall", "101 key up down\n400 key up up\n", 600, false},
        WallCase{"reversing away from the wall",
                 "101 key up down\n400 key up up\n401 key down down\n", 600, false}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(BackAwayHint, SpeaksOfTheKeyOrTheBrakePedal) {
  for (const bool touch : {false, true}) {
    RaceSession race(RaceSeed().Level(3), touch ? "101 enter ButtonAcc\n" : "101 key up down\n",
                     "race_wall");
    ASSERT_TRUE(race.Booted());
    // The fly-in and then the 600 frames after which the held throttle gives the hint in the cases
    // above.
    race.Frames(100 + 600);
    EXPECT_TRUE(race.State().guide.pinnedAgainstWall);
    EXPECT_EQ(race.State().guide.fingerSeenOnPedal, touch);
  }
}

// Italy with a limit of 1 s: at level 3 the race clock starts at the first crossing, at frame 150.
TEST(OverLimitBanner, ShowsOncePastTheLimitAndWritesNothing) {
  RaceSession race(RaceSeed().CareerStage(3).Limit("10000000"), "101 key up down\n", "Italy");
  ASSERT_TRUE(race.Booted());
  // Counted after the boot, so that the seeded entries and whatever starting the scene stores are
  // not taken for the banner's.
  const std::size_t storedAtStart = race.Prefs().All().size();
  // Ten frames after the clock's start, about 0.17 s. The next 180 frames bring it to about 3.2 s,
  // well past the limit.
  race.Frames(160);
  EXPECT_FALSE(Shown(race, "OverLimitBanner")) << "the race clock has not run 1 s yet";
  race.Frames(180);
  EXPECT_TRUE(Shown(race, "OverLimitBanner"));
  EXPECT_FALSE(race.State().timing.ended) << "the race goes on";
  EXPECT_EQ(race.Prefs().GetInt("Game"), 3);
  // The number of entries shows an added key but not an overwritten one, which is why the career
  // stage is compared by value as well.
  EXPECT_EQ(race.Prefs().All().size(), storedAtStart) << "the banner writes nothing";
}

struct RouteCase {
  const char* what;
  RaceSeed seed;
  const char* driving;  // the input that brings the screen the button is on
  // Counted from the start of the race, the fly-in included.
  int frames;           // frames before the click
  const char* button;
  const char* scene;  // the scene loaded at once
};

class RaceButtons : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RaceButtons, LeadToTheirScene) {
  const RouteCase& c = GetParam();
  // The click belongs to the frame right after `frames`, so the button can be checked while it is
  // still there: with 260 frames run, the click comes at 261.
  const int clickFrame = c.frames + 1;
  RaceSession race(
      c.seed, std::string(c.driving) + std::to_string(clickFrame) + " click " + c.button + "\n",
      "Italy");
  ASSERT_TRUE(race.Booted());
  race.Frames(c.frames);
  ASSERT_TRUE(race.Object(c.button).Shown()) << c.what;
  // This single frame takes the click and must already end in the target scene.
  race.Frames(1);
  EXPECT_EQ(race.SceneName(), c.scene) << c.what;
  // A race started again opens on its fly-in, with nothing of the last one.
  if (std::string(c.scene) == "Italy") {
    // The scene has the same name before and after a restart, so the name alone proves nothing; a
    // fly-in back at 0 does. State() looks the controller up in the current scene at each call and
    // so reads the new race.
    EXPECT_FALSE(race.State().timing.ended) << c.what;
    EXPECT_EQ(race.State().camera.flyInFrames, 0.0f) << c.what;
  }
}

// Reversing from the start meets the fault box by frame 200; "Welcome" follows 2.5 s later.
constexpr const char* kReverse = "101 key down down\n";
constexpr const char* kThrottle = "101 key up down\n";

// The result panel must be caught between its appearance and the automatic route. The fault box is
// met by frame 200 and the route follows 150 frames later, so frame 260 lies before it. The banner
// cases run to frame 460, about 5 s after the race clock's start and far over the limit of 1 s.
INSTANTIATE_TEST_SUITE_P(
    Routes, RaceButtons,
    ::testing::Values(
        RouteCase{"RETRY on the result panel", ItalySeed(), kReverse, 260, "ButtonRetry", "Italy"},
        // "Welcome" routes at once: at stage 3 to the main menu.
        RouteCase{"CONTINUE on the result panel", ItalySeed(), kReverse, 260, "ButtonContinue",
                  "MainMenu"},
        RouteCase{"RESTART on the over-limit banner", RaceSeed().CareerStage(3).Limit("10000000"),
                  kThrottle, 460, "ButtonBannerRestart", "Italy"},
        RouteCase{"MENU on the over-limit banner", RaceSeed().CareerStage(3).Limit("10000000"),
                  kThrottle, 460, "ButtonBannerMenu", "MainMenu"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ResultButtons, TheAutomaticRouteStaysAsItIs) {
  RaceSession race(ItalySeed(), kReverse, "Italy");
  ASSERT_TRUE(race.Booted());
  race.Frames(260);
  ASSERT_TRUE(race.State().timing.ended);
  EXPECT_EQ(race.SceneName(), "Italy") << "the panel stays while nothing is pressed";
  // Up to frame 460, past the 2.5 s after which the race leaves by itself.
  race.Frames(200);
  EXPECT_EQ(race.SceneName(), "MainMenu") << "through \"Welcome\", as CONTINUE at once";
}

TEST(ResultButtons, AnOnlineRaceShowsNone) {
  RaceSession race(ItalySeed().Online(), kReverse, "Italy");
  ASSERT_TRUE(race.Booted());
  race.Frames(260);
  ASSERT_TRUE(race.State().timing.ended);
  // Checked before the buttons, so that their absence cannot come from a panel that never
  // appeared.
  EXPECT_TRUE(Shown(race, "ResultPanel"));
  EXPECT_FALSE(Shown(race, "ButtonRetry"));
  EXPECT_FALSE(Shown(race, "ButtonContinue"));
}

// Laps on the straight: the finish line, `toCheckpoints` frames, both checkpoints, `toLine`
// frames, the line again. 260 frames keep each checkpoint's passes over 4001 ms apart.
struct GapStep {
  const char* what;
  // The only part of a lap that varies, so its difference from the best lap is the whole gap, at
  // the checkpoint and at the line alike.
  int toCheckpoints;
  const char* checkpointGap;  // "" : none shown
  const char* lineGap;
};

TEST(CheckpointGap, ComparesEachCheckpointAndLapWithTheBestLap) {
  RaceSession race(RaceSeed().Laps(4));
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Frames(60);
  race.Touch(kFinishZ);  // starts the race clock: no lap, no gap
  EXPECT_FALSE(Shown(race, "CheckpointGap"));
  // The gaps follow from the frames at 60 a second: 120 against 90 is 30 more, +0.50 s; 30 against
  // 90 is 60 fewer, -1.00 s; 30 against the new best of 30 is level. The second lap is slower and
  // must not replace the best, or the third would show -1.50.
  const GapStep laps[] = {
      {"the first lap: no best lap yet", 90, "", ""},
      {"half a second slower", 120, "+0.50", "+0.50"},
      {"a second faster than the best", 30, "-1.00", "-1.00"},
      {"level with the new best", 30, "+0.00", "+0.00"},
  };
  for (const GapStep& lap : laps) {
    race.Frames(lap.toCheckpoints);
    race.Touch(kCheck1Z);
    EXPECT_EQ(Shown(race, "CheckpointGap"), *lap.checkpointGap != '\0') << lap.what;
    if (*lap.checkpointGap != '\0') {
      EXPECT_EQ(race.Text("CheckpointGap"), lap.checkpointGap) << lap.what;
      const engine::Vec4 colour = race.Object("CheckpointGap").GetWidget()->Color();
      // Zero is written with a plus, so a level gap is expected in red like a slower one.
      EXPECT_EQ(colour.x > colour.y, lap.checkpointGap[0] == '+') << lap.what << ": red or green";
    }
    race.Touch(kCheck2Z);
    // About 4.3 s, which also outlasts the gap shown at the checkpoint.
    race.Frames(260);
    EXPECT_FALSE(Shown(race, "CheckpointGap")) << lap.what << ": gone after 3 s";
    race.Touch(kFinishZ);
    if (race.State().timing.ended) {
      EXPECT_FALSE(Shown(race, "CheckpointGap")) << lap.what << ": the result panel instead";
      // Reached on the fourth lap, whose line gap in the table is therefore not compared.
      continue;
    }
    EXPECT_EQ(Shown(race, "CheckpointGap"), *lap.lineGap != '\0') << lap.what;
    if (*lap.lineGap != '\0') {
      EXPECT_EQ(race.Text("CheckpointGap"), lap.lineGap) << lap.what;
    }
  }
  EXPECT_TRUE(race.State().timing.ended) << "four laps driven";
}

TEST(CheckpointGap, TheLineComparesTheFirstLapWithTheStoredBest) {
  // 5 s stored: the first lap (about 6 s) is slower.
  RaceSession race(RaceSeed().Laps(2).Text("BestLapTST", "50000000"));
  // Two laps are needed: if the first one ended the race, the result panel would stand in place of
  // the gap.
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Frames(60);
  race.Touch(kFinishZ);
  race.Frames(90);
  race.Touch(kCheck1Z);
  EXPECT_FALSE(Shown(race, "CheckpointGap")) << "no checkpoint times of the stored best";
  race.Touch(kCheck2Z);
  // From line to line the lap takes 90 + 260 frames and three touches of one frame, 353 in all or
  // about 5.88 s, so the gap is positive.
  race.Frames(260);
  race.Touch(kFinishZ);
  ASSERT_TRUE(Shown(race, "CheckpointGap"));
  EXPECT_EQ(race.Text("CheckpointGap")[0], '+');
}

TEST(GapText, RoundsToHundredthsWithItsSign) {
  // Gaps are in units of 100 ns: 4'200'000 is 0.42 s.
  EXPECT_EQ(race::GapText(4'200'000), "+0.42");
  EXPECT_EQ(race::GapText(-3'100'000), "-0.31");
  // -0.315 s lies midway between two hundredths and goes to the one farther from zero.
  EXPECT_EQ(race::GapText(-3'150'000), "-0.32");
  EXPECT_EQ(race::GapText(123'456'789), "+12.35");
  EXPECT_EQ(race::GapText(0), "+0.00");
}

TEST(TrackMap, AFrameThatIsNoNumberMeansNoMap) {
  struct Case {
    const char* what;
    const char* left;
    const char* scale;
    const char* pixels;
    bool map;
  };
  // Each bad row spoils one field of the good first row, so a failure points at that field.
  const Case cases[] = {{"the builder's frame", "-212.5", "0.83", "512", true},
                        {"missing", "", "0.83", "512", false},
                        {"a word", "left", "0.83", "512", false},
                        {"a number and more", "-212.5px", "0.83", "512", false},
                        {"no scale", "-212.5", "0", "512", false},
                        {"no picture", "-212.5", "0.83", "0", false}};
  for (const Case& c : cases) {
    race::TrackMap map;
    race::ReadMapFrame(map, c.left, "300", c.scale, c.pixels);
    // Zero pixels is the mark for no map. A bad left edge or scale must clear it too, even where
    // the picture size itself reads well.
    EXPECT_EQ(map.pixels > 0, c.map) << c.what;
  }
}

TEST(TrackMap, TheCarsDotStaysOnTheMapRoundALapOfItaly) {
  RaceSession race(ItalySeed(), "", "Italy");
  ASSERT_TRUE(race.Booted());
  engine::ScriptedInput input;
  std::string error;
  ASSERT_TRUE(input.Load(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input", error)) << error;
  // Replaces the session's empty input before the first frame runs.
  race.Session().GetPlatform().UseScriptedInput(std::move(input));
  // Held by reference, so each check below reads the dot's present place; the places kept for
  // comparison are copies.
  const engine::Layout& map = race.Object("TrackMap").GetWidget()->layout;
  const engine::Layout& dot = race.Object("TrackMapDot").GetWidget()->layout;
  // Both hang from the screen's top-right corner; the map's rectangle in offsets from it.
  const float left = map.offset.x - map.size.x, top = map.offset.y;
  // Through the fly-in the dot already stands where the car waits, not where the scene put it.
  race.Frames(2);
  const engine::Vec2 inFlyIn = dot.offset;
  // Ends at frame 101, the first one after the fly-in.
  race.Frames(99);
  const engine::Vec2 atStart = dot.offset;
  EXPECT_LT(std::hypot(inFlyIn.x - atStart.x, inFlyIn.y - atStart.y), 1.0f)
      << "fly-in (" << inFlyIn.x << ", " << inFlyIn.y << "), start (" << atStart.x << ", "
      << atStart.y << ")";
  float travelled = 0.0f;
  engine::Vec2 last = atStart;
  // One hundred samples ten frames apart, ending at frame 1101. A message names the frame before
  // its ten were run.
  for (int frame = 101; frame < 1100; frame += 10) {
    race.Frames(10);
    ASSERT_GE(dot.offset.x, left) << "frame " << frame;
    ASSERT_LE(dot.offset.x, map.offset.x) << "frame " << frame;
    ASSERT_GE(dot.offset.y, top) << "frame " << frame;
    ASSERT_LE(dot.offset.y, top + map.size.y) << "frame " << frame;
    travelled += std::hypot(dot.offset.x - last.x, dot.offset.y - last.y);
    last = dot.offset;
  }
  // Round the map and back to where the lap began.
  EXPECT_GT(travelled, map.size.x);
  // Being near the start would also hold for a dot that never moved; only together with the
  // distance travelled does it show a closed lap.
  EXPECT_LT(std::hypot(last.x - atStart.x, last.y - atStart.y), map.size.x / 4);
}

struct OverlayCase {
  const char* what;
  RaceSeed seed;
  bool shown;
};

class ControlsOverlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(ControlsOverlay, ShowsOverTheFlyInOfANewCareersFirstRaceOnly) {
  const OverlayCase& c = GetParam();
  RaceSession race(c.seed, "", "Italy");
  ASSERT_TRUE(race.Booted());
  race.Frames(50);
  EXPECT_EQ(Shown(race, "ControlsOverlay"), c.shown) << c.what;
  // Frame 150, fifty frames after the fly-in's end.
  race.Frames(100);
  EXPECT_FALSE(Shown(race, "ControlsOverlay")) << c.what << ": gone once the race runs";
}

// The online case keeps stage 0, so being online is the one thing that can hide the overlay there.
INSTANTIATE_TEST_SUITE_P(Careers, ControlsOverlay,
                         ::testing::Values(OverlayCase{"stage 0", RaceSeed().CareerStage(0), true},
                                           OverlayCase{"stage 1", RaceSeed().CareerStage(1), false},
                                           OverlayCase{"an online race",
                                                       RaceSeed().CareerStage(0).Online(), false}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(IntroAsDemo, ShowsOneTimeAndTheCaptionWithoutTheRaceHudOrPedals) {
  testsupport::SessionOptions options;
  options.scene = "Intro";
  testsupport::HeadlessSession intro(options);
  ASSERT_TRUE(intro.Boot()) << intro.Failure();
  intro.RunFrames(120);
  engine::Scene& scene = intro.CurrentScene();
  for (const char* name : {"TextLap", "LapTime", "TempoPrev", "TempoBest", "LimitTime", "speedo",
                           "ButtonAcc", "ButtonFre", "HudPanelLap", "HudPanelSpeed"}) {
    // The hidden labels must still exist in the scene, unlike the map below, which must be absent
    // altogether.
    ASSERT_NE(scene.FindIncludingHidden(name), nullptr) << name;
    EXPECT_FALSE(scene.FindIncludingHidden(name)->Shown()) << name;
  }
  for (const char* name : {"TotTime", "IntroCaption"}) {
    ASSERT_NE(scene.FindIncludingHidden(name), nullptr) << name;
    EXPECT_TRUE(scene.FindIncludingHidden(name)->Shown()) << name;
  }
  EXPECT_EQ(scene.FindIncludingHidden("TrackMap"), nullptr) << "a demo lap has no map";
  // The lap still writes its hidden labels: the rules run as before.
  EXPECT_EQ(scene.FindIncludingHidden("TextLap")->GetWidget()->Text().rfind("LAP: ", 0), 0u);
  // At the lap's end the device time is the one time left.
  intro.RunFrames(300);
  // The reference to the scene was taken 300 frames earlier, so the test first makes sure that the
  // session is still in the intro.
  ASSERT_EQ(intro.CurrentScene().Name(), "Intro");
  // Finding the text at position 0 means that the label starts with it; what follows is left open.
  EXPECT_EQ(scene.FindIncludingHidden("TextResults")->GetWidget()->Text().rfind("YOUR DEVICE", 0),
            0u);
  EXPECT_FALSE(scene.FindIncludingHidden("TotTime")->Shown());
}

}  // namespace
}  // namespace racetest
