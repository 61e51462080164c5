// The window loop on a wall clock the test drives: measured dt, the 60 Hz limit, stalls, pauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/window_loop.h"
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

TEST(WindowLoop, GameTimeIsTheMeasuredClampedFrameAtMostSixtyTimesASecondAndPausesDoNotCount) {
  WindowSession session;
  ASSERT_TRUE(session.Boot("window_render"));
  engine::Platform& platform = session.GetPlatform();
  PlannedTimer timer(platform, {
                                   {5ms},       // 1: the first frame
                                   {5ms},       // 2: quick frames wait for their slot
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

  const float interval = std::chrono::duration<float>(FramePacer::kFrameInterval).count();
  struct Expect {
    const char* what;
    std::chrono::nanoseconds sinceLastStart;  // wall time between this frame's start and the last
    float dt;                                 // the game time the frame added
  } expected[] = {
      {"first frame", 0ns, 1.0f / 60.0f},
      {"waits for its 60 Hz slot", FramePacer::kFrameInterval, interval},
      {"next slot", FramePacer::kFrameInterval, interval},
      {"after a stall: clamped, at once", 2000ms, 1.0f / 3.0f},
      {"schedule restarted after the stall", FramePacer::kFrameInterval, interval},
      {"after a pause: a normal frame", 10s + 5ms, 1.0f / 60.0f},
      {"on schedule again", FramePacer::kFrameInterval, interval},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expect& e = expected[i];
    if (i > 0) {
      EXPECT_EQ(timer.starts[i] - timer.starts[i - 1], e.sinceLastStart) << e.what;
    }
    EXPECT_EQ(timer.clockAtStart[i + 1] - timer.clockAtStart[i], GameTime(e.dt)) << e.what;
  }
  EXPECT_FALSE(session.Backend().Paused());
}

// The browser's animation frames at a display's refresh, each one step of the run.
class DisplayRefreshTimer : public engine::sdl::FrameTimer {
 public:
  explicit DisplayRefreshTimer(double hertz)
      : refresh_(std::chrono::duration_cast<FramePacer::WallClock::duration>(
            std::chrono::duration<double>(1.0 / hertz))) {}
  WallTime Now() override {
    now_ += refresh_;
    return now_;
  }
  void SleepUntil(WallTime) override { ADD_FAILURE() << "a browser step never sleeps"; }
  WallTime At() const { return now_; }

 private:
  FramePacer::WallClock::duration refresh_;
  WallTime now_{};
};

struct DisplayCase {
  const char* what;
  double hertz;
};

class WindowStepsOnDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(WindowStepsOnDisplay, SixtyFramesRunInASecondOfAnimationFrames) {
  WindowSession session;
  ASSERT_TRUE(session.Boot("window_render"));
  DisplayRefreshTimer timer(GetParam().hertz);
  engine::sdl::WindowFrames frames(session.GetPlatform(), session.Backend(), {});
  const WallTime end = WallTime{} + 1s;
  int waiting = 0;
  while (timer.At() < end) {
    const engine::sdl::FrameStep step = frames.Step(timer, 0);
    ASSERT_NE(step, engine::sdl::FrameStep::Over);
    if (step == engine::sdl::FrameStep::Waiting) ++waiting;
  }
  EXPECT_NEAR(static_cast<double>(frames.FramesRun()), 60.0, 1.0) << GetParam().what;
  EXPECT_NEAR(static_cast<double>(waiting), GetParam().hertz - 60.0, 1.0) << GetParam().what;
  EXPECT_EQ(frames.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowStepsOnDisplay,
                         ::testing::Values(DisplayCase{"a 60 Hz display", 60.0},
                                           DisplayCase{"a 90 Hz display", 90.0},
                                           DisplayCase{"a 120 Hz display", 120.0},
                                           DisplayCase{"a 144 Hz display", 144.0}),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param.hertz)) + "Hz";
                         });

}  // namespace
}  // namespace windowtest
