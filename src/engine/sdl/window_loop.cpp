// Window frame loop: measured dt, a limiter at 60 frames per second over vsync, no frames while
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

// How early a step may come and still run the frame of the next slot: animation frames of a
// 60 Hz display arrive with some jitter around the slot, those of a 90 or 120 Hz one a third or
// a half of a slot early. A sleeping loop always wakes at or after the slot.
constexpr FramePacer::WallClock::duration kEarlyStepTolerance = FramePacer::kFrameInterval / 4;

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
    backend_.WaitWhilePaused(platform_, pausedWaitMs);
    pacer_.Pause();        // time away is not game time
    slotPending_ = false;  // the first frame back runs at once, as the first frame of a run
    return FrameStep::Paused;
  }
  const FramePacer::WallClock::time_point now = timer.Now();
  if (slotPending_ && !options_.uncapped && now + kEarlyStepTolerance < pacer_.NextFrameAt()) {
    return FrameStep::Waiting;
  }
  const float measured = pacer_.BeginFrame(now);
  const float dt = options_.fixedDeltaSeconds > 0.0f ? options_.fixedDeltaSeconds : measured;

  const bool lastFrame = options_.frames > 0 && framesRun_ + 1 == options_.frames;
  if (lastFrame && !options_.screenshot.empty()) backend_.CaptureNextFrame();
  const FrameStats::Clock::time_point frameStart = FrameStats::Clock::now();
  platform_.RunFrame(dt);
  ++framesRun_;
  slotPending_ = true;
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
    // vsync holds a frame to the display's refresh, which may be 90 or 120 Hz: the limiter
    // keeps the game at 60 whatever the display does.
    if (step != FrameStep::Paused && !options.uncapped) timer.SleepUntil(frames.NextFrameAt());
  }
  return frames.Finish();
}

}  // namespace engine::sdl
