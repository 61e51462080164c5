// The window loop on a wall clock the test drives: measured dt, game steps, stalls, pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/sdl/window_loop.h"
#include "engine/step_clock.h"
#include "window_session.h"

namespace windowtest {
namespace {

using namespace std::chrono_literals;
using engine::FramePacer;
using WallTime = FramePacer::WallClock::time_point;

// What one frame does on the test's wall clock: how long it takes, and whether the player leaves
// the game for `away` during it (focus lost, then back).
struct FramePlan {
  std::chrono::milliseconds work;
  std::chrono::seconds away{0};
};

// Each frame takes the time its plan gives it; a sleep only moves the clock on. Records, at every
// frame start, the wall time and the game clock.
class PlannedTimer : public engine::sdl::FrameTimer {
 public:
  PlannedTimer(engine::Platform& platform, std::vector<FramePlan> plan)
      : platform_(platform), plan_(std::move(plan)) {}

  WallTime Now() override {
    starts.push_back(now_);
    clockAtStart.push_back(platform_.GetClock().Now());
    const FramePlan& frame = plan_.at(starts.size() - 1);
    if (frame.away > 0s) {
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    const WallTime start = now_;
    now_ += frame.work + frame.away;
    return start;
  }
  void SleepUntil(WallTime at) override { now_ = std::max(now_, at); }

  std::vector<WallTime> starts;
  std::vector<engine::Duration> clockAtStart;

 private:
  engine::Platform& platform_;
  std::vector<FramePlan> plan_;
  WallTime now_{};
};

engine::Duration GameTime(float seconds) {
  return std::chrono::duration_cast<engine::Duration>(
      std::chrono::duration<double>(static_cast<double>(seconds)));
}

engine::Duration Steps(int count) {
  return count * GameTime(engine::Platform::kStepDeltaSeconds);
}

constexpr auto kStep = std::chrono::duration_cast<FramePacer::WallClock::duration>(
    std::chrono::duration<double>(engine::StepClock::kStepSeconds));

TEST(WindowLoop, FramesRunTheStepsTheirTimeHoldsAtMostFourAndPausesDoNotCount) {
  WindowSession session;
  ASSERT_TRUE(session.Boot("window_render"));
  engine::Platform& platform = session.GetPlatform();
  PlannedTimer timer(platform, {
                                   {5ms},       // 1: the first frame
                                   {5ms},       // 2: quick frames sleep until the next step
                                   {2000ms},    // 3: a stall
                                   {5ms},       // 4: after the stall
                                   {5ms, 10s},  // 5: the player leaves and comes back
                                   {5ms},       // 6: the first frame after the pause
                                   {5ms},       // 7
                               });
  engine::sdl::WindowRunOptions options;
  options.frames = 7;
  ASSERT_EQ(engine::sdl::RunWindowed(platform, session.Backend(), options, timer), 0);
  ASSERT_EQ(timer.starts.size(), 7u);
  timer.clockAtStart.push_back(platform.GetClock().Now());

  struct Expect {
    const char* what;
    FramePacer::WallClock::duration sinceLastStart;  // wall time since the last frame's start
    int steps;                                       // the game steps the frame ran
  } expected[] = {
      {"first frame", 0ns, 1},
      {"sleeps until the next step is due", kStep, 1},
      {"next step", kStep, 1},
      {"after a stall: the bound, at once", 2000ms, engine::StepClock::kMaxStepsPerFrame},
      {"one step after the stall", kStep, 1},
      {"after a pause: one step", 10s + 5ms, 1},
      {"on time again", kStep, 1},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expect& e = expected[i];
    if (i > 0) {
      EXPECT_NEAR(std::chrono::duration<double>(timer.starts[i] - timer.starts[i - 1]).count(),
                  std::chrono::duration<double>(e.sinceLastStart).count(), 1e-6)
          << e.what;
    }
    EXPECT_EQ(timer.clockAtStart[i + 1] - timer.clockAtStart[i], Steps(e.steps)) << e.what;
  }
  EXPECT_FALSE(session.Backend().Paused());
}

// The browser's animation frames at a display's refresh, each one call of the run; `jitter`
// moves every other frame that much early and the next one as much late.
class DisplayRefreshTimer : public engine::sdl::FrameTimer {
 public:
  explicit DisplayRefreshTimer(double hertz, std::chrono::microseconds jitter)
      : refresh_(std::chrono::duration_cast<FramePacer::WallClock::duration>(
            std::chrono::duration<double>(1.0 / hertz))),
        jitter_(jitter) {}
  WallTime Now() override {
    ++frames_;
    now_ += refresh_;
    return now_ + (frames_ % 2 == 0 ? jitter_ : -jitter_);
  }
  void SleepUntil(WallTime) override { ADD_FAILURE() << "a browser step never sleeps"; }
  WallTime At() const { return now_; }

 private:
  FramePacer::WallClock::duration refresh_;
  std::chrono::microseconds jitter_;
  std::int64_t frames_ = 0;
  WallTime now_{};
};

struct DisplayCase {
  const char* what;
  double hertz;
  std::chrono::microseconds jitter;
  double drawn;  // frames drawn in a second
};

class WindowStepsOnDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(WindowStepsOnDisplay, SixtyStepsRunInASecondOfAnimationFrames) {
  const DisplayCase& c = GetParam();
  WindowSession session;
  ASSERT_TRUE(session.Boot("window_render"));
  DisplayRefreshTimer timer(c.hertz, c.jitter);
  engine::sdl::WindowRunOptions options;
  options.stats = true;
  engine::sdl::WindowFrames frames(session.GetPlatform(), session.Backend(), options);
  const WallTime end = WallTime{} + 1s;
  const engine::Duration startClock = session.GetPlatform().GetClock().Now();
  int waiting = 0;
  bool steadySteps = true;  // near 60 Hz: every frame exactly one step
  while (timer.At() < end) {
    const engine::Duration before = session.GetPlatform().GetClock().Now();
    const engine::sdl::FrameStep step = frames.Step(timer, 0);
    ASSERT_NE(step, engine::sdl::FrameStep::Over);
    if (step == engine::sdl::FrameStep::Waiting) ++waiting;
    steadySteps = steadySteps && session.GetPlatform().GetClock().Now() - before == Steps(1);
  }
  const engine::Duration ran = session.GetPlatform().GetClock().Now() - startClock;
  EXPECT_NEAR(static_cast<double>(ran.count()), static_cast<double>(Steps(60).count()),
              static_cast<double>(Steps(1).count()))
      << c.what;
  EXPECT_NEAR(static_cast<double>(frames.FramesRun()), c.drawn, 1.0) << c.what;
  EXPECT_NEAR(static_cast<double>(waiting), std::max(0.0, c.hertz - 60.0), 1.0) << c.what;
  if (c.hertz > 59.0 && c.hertz < 61.0) {
    EXPECT_TRUE(steadySteps) << c.what;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(frames.Finish(), 0);
  const std::string stats = testing::internal::GetCapturedStdout();
  EXPECT_NE(stats.find("stats: steps per frame"), std::string::npos) << stats;
  EXPECT_NE(stats.find("stats: step bound hit 0 times"), std::string::npos) << stats;
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowStepsOnDisplay,
                         ::testing::Values(DisplayCase{"a 30 Hz display", 30.0, 0us, 30.0},
                                           DisplayCase{"a 45 Hz display", 45.0, 0us, 45.0},
                                           DisplayCase{"a 60 Hz display", 60.0, 0us, 60.0},
                                           DisplayCase{"a 60 Hz display with vsync jitter", 60.0,
                                                       120us, 60.0},
                                           DisplayCase{"a 59 Hz display", 59.0, 0us, 59.0},
                                           DisplayCase{"a 90 Hz display", 90.0, 0us, 60.0},
                                           DisplayCase{"a 120 Hz display", 120.0, 0us, 60.0},
                                           DisplayCase{"a 144 Hz display", 144.0, 0us, 60.0}),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param.hertz)) + "Hz" +
                                  (info.param.jitter.count() > 0 ? "WithJitter" : "");
                         });

}  // namespace
}  // namespace windowtest
