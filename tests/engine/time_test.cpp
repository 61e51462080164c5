// The engine clock, stopwatches and frame timing.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/fixture_scripts.h"
#include "engine/platform.h"
#include "engine/time.h"
#include "support/headless_session.h"

namespace {

using namespace std::chrono_literals;

// Reads its stopwatch, makes the store durable (a real disk write, as a best lap is), reads again.
class FlushingTimer : public engine::Script {
 public:
  void Start() override {
    watch_.emplace(GetPlatform().GetClock());
    watch_->Start();
  }
  void Update() override {
    const std::int64_t before = watch_->ElapsedTicks();
    GetPlatform().Prefs().SetInt("Flushes", static_cast<int>(readings.size()));
    GetPlatform().Prefs().Flush();
    readings.emplace_back(before, watch_->ElapsedTicks());
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> readings;

 private:
  std::optional<engine::Stopwatch> watch_;
};

TEST(Stopwatch, MeasuresOnlyWhileRunningAndReadsInMillisecondsAndTicks) {
  engine::Clock clock;
  engine::Stopwatch watch(clock);
  clock.Advance(1s);
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(watch.ElapsedTicks(), 0);

  watch.Start();
  clock.Advance(1500ms);
  watch.Start();  // starting a running stopwatch changes nothing
  clock.Advance(999us);
  EXPECT_EQ(watch.ElapsedMilliseconds(), 1500);  // whole milliseconds, truncated
  EXPECT_EQ(watch.ElapsedTicks(), 15'009'990);

  watch.Stop();
  clock.Advance(10s);
  EXPECT_EQ(watch.ElapsedMilliseconds(), 1500);
  watch.Start();
  clock.Advance(500ms);
  EXPECT_EQ(watch.ElapsedMilliseconds(), 2000);  // resumes from where it stopped

  watch.Restart();
  EXPECT_TRUE(watch.IsRunning());
  EXPECT_EQ(watch.ElapsedTicks(), 0);
  clock.Advance(2ms);
  watch.Reset();
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(watch.Elapsed(), engine::Duration{0});
}

TEST(FrameTime, AHeadlessFrameRunsTheStepsItsDtHoldsAndAStallOnlyUpToTheBound) {
  struct Case {
    const char* what;
    float dt;
    int frames;
    int steps;  // the game steps those frames ran
  } cases[] = {
      {"60 fps: a step a frame", 1.0f / 60.0f, 6, 6},
      {"--dt 0.0333: two steps a frame", 0.0333f, 6, 12},
      {"45 fps: four steps in three frames", 1.0f / 45.0f, 6, 8},
      {"--dt 0.00833: a step every other frame", 0.00833f, 6, 3},
      {"144 fps: five steps in twelve frames", 1.0f / 144.0f, 12, 5},
      {"a stall of half a second: the bound, the rest dropped", 0.5f, 3,
       3 * engine::StepClock::kMaxStepsPerFrame},
  };
  const engine::Duration step = std::chrono::duration_cast<engine::Duration>(
      std::chrono::duration<double>(engine::Platform::kStepDeltaSeconds));
  for (const Case& c : cases) {
    testsupport::SessionOptions options;
    options.scene = "engine_third";
    options.registerExtra = enginetest::RegisterFixtureScripts;
    options.dt = c.dt;
    testsupport::HeadlessSession session(options);
    ASSERT_TRUE(session.Boot()) << session.Failure();
    session.RunFrames(c.frames);
    engine::Platform& platform = session.GetPlatform();
    EXPECT_EQ(platform.FrameNumber(), c.frames) << c.what;
    EXPECT_FLOAT_EQ(platform.DeltaTime(), 1.0f / 60.0f) << c.what;
    EXPECT_EQ(platform.GetClock().Now(), c.steps * step) << c.what;
    EXPECT_EQ(platform.LastFrameHitStepBound(), c.dt > 0.1f) << c.what;
  }
}

// Input is taken once a rendered frame and held for its steps: a click acts once however many
// steps its frame runs, and one in a frame that runs no step acts at the next step.
TEST(FrameTime, AClickActsOnceWhateverTheStepsOfItsFrame) {
  struct Case {
    const char* what;
    float dt;
  } cases[] = {
      {"a step a frame", 1.0f / 60.0f},
      {"two steps a frame", 1.0f / 30.0f},
      {"the bound's four steps a frame", 0.5f},
      {"frames 1 and 3 run no step", 1.0f / 120.0f},
  };
  for (const Case& c : cases) {
    testsupport::SessionOptions options;
    options.scene = "engine_click";
    options.registerExtra = enginetest::RegisterFixtureScripts;
    options.dt = c.dt;
    options.input = "1 click Poker\n3 click Poker\n";
    testsupport::HeadlessSession session(options);
    ASSERT_TRUE(session.Boot()) << session.Failure();
    session.RunFrames(4);
    EXPECT_EQ(session.CurrentScene().Find("Status")->GetWidget()->Text(), "poked 2") << c.what;
  }
}

TEST(FrameTime, AStopwatchReadsTheSameTwiceInOneFrame) {
  testsupport::SessionOptions options;
  options.scene = "engine_stopwatch";
  options.registerExtra = [](engine::ScriptRegistry& registry) {
    registry.Add<FlushingTimer>("FlushingTimer");
  };
  testsupport::HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(3);
  const auto& readings = session.FindScript<FlushingTimer>("Timer")->readings;
  ASSERT_EQ(readings.size(), 3u);
  const std::int64_t frameTicks =
      std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(1.0f / 60.0f))
          .count();
  for (std::size_t frame = 0; frame < readings.size(); ++frame) {
    EXPECT_EQ(readings[frame].first, readings[frame].second) << "frame " << frame + 1;
    // The clock moved on at the start of the frame, before any script ran.
    EXPECT_EQ(readings[frame].first, static_cast<std::int64_t>(frame + 1) * frameTicks);
  }
}

}  // namespace
