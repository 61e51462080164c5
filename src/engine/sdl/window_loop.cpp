// Window frame loop: measured dt, game steps, a sleep until the next step is due, no frames while
// in the background.
#include "engine/sdl/window_loop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::sdl {

namespace {

constexpr int kPausedWaitMs = 100;

}  // namespace

FramePacer::WallClock::time_point SteadyFrameTimer::Now() {
  return FramePacer::WallClock::now();
}

void SteadyFrameTimer::SleepUntil(FramePacer::WallClock::time_point at) {
  std::this_thread::sleep_until(at);
}

bool SavePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
             std::string& error) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    error = "no frame was drawn to save";
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba, width * 4)) {
    error = "cannot write screenshot " + file.string();
    return false;
  }
  return true;
}

WindowFrames::WindowFrames(Platform& platform, SdlBackend& backend, const WindowRunOptions& options)
    : platform_(platform), backend_(backend), options_(options) {}

FrameStep WindowFrames::Step(FrameTimer& timer, int pausedWaitMs) {
  if (over_ || platform_.QuitRequested() || platform_.Failed()) {
    over_ = true;
    return FrameStep::Over;
  }
  if (backend_.Paused()) {
    backend_.WaitWhilePaused(pausedWaitMs);
    // No frame takes the events while away: a close ends the run now (Finish writes the store).
    if (backend_.QuitAsked()) platform_.RequestQuit();
    pacer_.Pause();  // time away is not game time
    return FrameStep::Paused;
  }
  const float measured = pacer_.BeginFrame(timer.Now());
  const float dt = options_.fixedDeltaSeconds > 0.0f ? options_.fixedDeltaSeconds : measured;

  // A capture asked for waits for the next frame that draws.
  const bool lastFrame = options_.frames > 0 && framesRun_ + 1 == options_.frames;
  if (lastFrame && !options_.screenshot.empty()) backend_.CaptureNextFrame();
  const FrameStats::Clock::time_point frameStart = FrameStats::Clock::now();
  const int steps = platform_.RunFrame(dt);
  if (steps == 0 && options_.uncapped) platform_.Redraw();
  if (options_.stats) stats_.AddSteps(steps, platform_.LastFrameHitStepBound());
  if (steps == 0 && !options_.uncapped) return FrameStep::Waiting;
  ++framesRun_;
  if (options_.stats) {
    stats_.AddFrame(frameStart, FrameStats::Clock::now(), backend_.LastFrameDrawCalls(),
                    backend_.LastFrameVertices());
  }
  if (lastFrame) {
    over_ = true;
    return FrameStep::Over;
  }
  return FrameStep::Ran;
}

FramePacer::WallClock::time_point WindowFrames::NextFrameAt() const {
  return pacer_.LastFrameStart() +
         std::chrono::duration_cast<FramePacer::WallClock::duration>(
             std::chrono::duration<double>(platform_.SecondsUntilNextStep()));
}

int WindowFrames::Finish() {
  platform_.Prefs().Flush();
  if (options_.stats) std::cout << stats_.Report() << std::flush;
  if (platform_.Failed()) return 1;
  if (!options_.screenshot.empty() && options_.frames > 0 && framesRun_ == options_.frames) {
    const FrameCapture& shot = backend_.LastCapture();
    std::string error;
    if (!SavePng(options_.screenshot, shot.width, shot.height, shot.rgba.data(), error)) {
      Log(error);
      return 1;
    }
  }
  return 0;
}

int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options) {
  SteadyFrameTimer timer;
  return RunWindowed(platform, backend, options, timer);
}

int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options,
                FrameTimer& timer) {
  WindowFrames frames(platform, backend, options);
  for (FrameStep step = frames.Step(timer, kPausedWaitMs); step != FrameStep::Over;
       step = frames.Step(timer, kPausedWaitMs)) {
    // vsync holds a frame to the display's refresh, which may be 90 or 120 Hz: a frame before
    // the next step would draw nothing new.
    if (step != FrameStep::Paused && !options.uncapped) timer.SleepUntil(frames.NextFrameAt());
  }
  return frames.Finish();
}

}  // namespace engine::sdl
