// Window frame loop: measured dt, a limiter at 60 frames per second over vsync, no frames while
// in the background.
#include "engine/sdl/window_loop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/frame_stats.h"
#include "engine/sdl/sdl_backend.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::sdl {

namespace {

constexpr int kPausedWaitMs = 100;

class SteadyFrameTimer : public FrameTimer {
 public:
  FramePacer::WallClock::time_point Now() override { return FramePacer::WallClock::now(); }
  void SleepUntil(FramePacer::WallClock::time_point at) override {
    std::this_thread::sleep_until(at);
  }
};

}  // namespace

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

int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options) {
  SteadyFrameTimer timer;
  return RunWindowed(platform, backend, options, timer);
}

int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options,
                FrameTimer& timer) {
  std::int64_t framesRun = 0;
  FramePacer pacer;
  FrameStats stats;
  while (!platform.QuitRequested() && !platform.Failed()) {
    if (backend.Paused()) {
      backend.WaitWhilePaused(platform, kPausedWaitMs);
      pacer.Pause();  // time away is not game time
      continue;
    }
    const float measured = pacer.BeginFrame(timer.Now());
    const float dt = options.fixedDeltaSeconds > 0.0f ? options.fixedDeltaSeconds : measured;

    const bool lastFrame = options.frames > 0 && framesRun + 1 == options.frames;
    if (lastFrame && !options.screenshot.empty()) backend.CaptureNextFrame();
    const FrameStats::Clock::time_point frameStart = FrameStats::Clock::now();
    platform.RunFrame(dt);
    ++framesRun;
    if (options.stats) {
      stats.AddFrame(frameStart, FrameStats::Clock::now(), backend.LastFrameDrawCalls(),
                     backend.LastFrameVertices());
    }
    if (lastFrame) break;
    if (options.uncapped) continue;

    // vsync holds a frame to the display's refresh, which may be 90 or 120 Hz: the limiter
    // keeps the game at 60 whatever the display does.
    timer.SleepUntil(pacer.NextFrameAt());
  }
  platform.Prefs().Flush();
  if (options.stats) std::cout << stats.Report() << std::flush;
  if (platform.Failed()) return 1;
  if (!options.screenshot.empty() && options.frames > 0 && framesRun == options.frames) {
    const FrameCapture& shot = backend.LastCapture();
    std::string error;
    if (!SavePng(options.screenshot, shot.width, shot.height, shot.rgba.data(), error)) {
      Log(error);
      return 1;
    }
  }
  return 0;
}

}  // namespace engine::sdl
