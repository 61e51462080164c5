// The engine clock, stopwatches and frame timing.
#include <gtest/gtest.h>

#include "engine/fixture_scripts.h"
#include "engine/time.h"
#include "support/headless_session.h"

namespace {

using namespace std::chrono_literals;

TEST(Stopwatch, MeasuresOnlyWhileRunningAndReadsInMillisecondsAndTicks) {
  engine::Clock clock(engine::Clock::Mode::Simulated);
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

TEST(FrameTime, HeadlessClockAdvancesByDtAndDtIsClampedAfterAStall) {
  testsupport::SessionOptions options;
  options.scene = "engine_third";
  options.registerExtra = enginetest::RegisterFixtureScripts;
  options.dt = 0.5f;  // a stall
  testsupport::HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(3);
  engine::Platform& platform = session.GetPlatform();
  EXPECT_FLOAT_EQ(platform.DeltaTime(), 1.0f / 3.0f);
  EXPECT_EQ(platform.GetClock().Now(), 3 * std::chrono::duration_cast<engine::Duration>(
                                               std::chrono::duration<double>(1.0f / 3.0f)));
}

}  // namespace
