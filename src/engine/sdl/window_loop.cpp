// Window frame loop: vsync plus a limiter at 60 frames per second, paused while in the background.
#include "engine/sdl/window_loop.h"

#include <chrono>
#include <thread>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::sdl {

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::duration<double> kFrameBudget{1.0 / 60.0};
constexpr int kPausedWaitMs = 100;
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
  std::int64_t framesRun = 0;
  auto last = SteadyClock::now();
  bool firstFrame = true;
  while (!platform.QuitRequested() && !platform.Failed()) {
    if (backend.Paused()) {
      backend.WaitWhilePaused(platform, kPausedWaitMs);
      last = SteadyClock::now();  // time away is not game time
      firstFrame = true;
      continue;
    }
    const auto frameStart = SteadyClock::now();
    const float measured =
        firstFrame ? 1.0f / 60.0f : std::chrono::duration<float>(frameStart - last).count();
    const float dt = options.fixedDeltaSeconds > 0.0f ? options.fixedDeltaSeconds : measured;
    firstFrame = false;
    last = frameStart;

    const bool lastFrame = options.frames > 0 && framesRun + 1 == options.frames;
    if (lastFrame && !options.screenshot.empty()) backend.CaptureNextFrame();
    platform.RunFrame(dt);
    ++framesRun;
    if (lastFrame) break;

    // vsync usually holds the frame already; the limiter covers displays without it.
    const auto spent = SteadyClock::now() - frameStart;
    if (spent < kFrameBudget) {
      std::this_thread::sleep_for(kFrameBudget - spent);
    }
  }
  platform.Prefs().Flush();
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
