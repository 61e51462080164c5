// The frame loop of a window run: measured dt, game steps, pause, screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/frame_pacer.h"
#include "engine/sdl/frame_stats.h"

namespace engine {
class Platform;
}

namespace engine::sdl {

class SdlBackend;

struct WindowRunOptions {
  std::int64_t frames = 0;           // 0: until the player quits
  std::filesystem::path screenshot;  // PNG of the last of `frames` frames, then exit
  // Above 0: every frame takes exactly this (with a simulated engine clock, this makes a scripted
  // window run, and its screenshot, repeatable). 0: the measured frame time.
  float fixedDeltaSeconds = 0.0f;
  // Frames as fast as they draw (open the window without vsync), each drawn even when no step
  // was due yet.
  bool uncapped = false;
  bool stats = false;  // print the run's frame and memory figures at exit
};

// The wall clock the loop paces its frames by: the steady clock and a sleep, or a test's own.
class FrameTimer {
 public:
  virtual ~FrameTimer() = default;
  virtual FramePacer::WallClock::time_point Now() = 0;
  virtual void SleepUntil(FramePacer::WallClock::time_point at) = 0;
};

// The steady clock and a real sleep.
class SteadyFrameTimer : public FrameTimer {
 public:
  FramePacer::WallClock::time_point Now() override;
  void SleepUntil(FramePacer::WallClock::time_point at) override;
};

// What one call of WindowFrames::Step did.
enum class FrameStep {
  Ran,      // a frame ran its steps and was drawn
  Waiting,  // too early for the next game step: nothing ran, nothing was drawn
  Paused,   // the game is away: only the window's events were handled
  Over,     // the run has ended (quit, a failed scene, the last of `frames`): call Finish
};

// A window run one frame at a time. The desktop loop calls Step and sleeps until the next game
// step is due; the browser calls Step from every animation frame, which may come 30 or 144 times
// a second: each runs the game steps its time holds, and one that comes before the next step is
// due runs and draws nothing.
class WindowFrames {
 public:
  // The platform must have booted its first scene.
  WindowFrames(Platform& platform, SdlBackend& backend, const WindowRunOptions& options);

  // Runs the frame that starts now by `timer`; while the backend is paused, waits up to
  // `pausedWaitMs` for the window's events instead (0 in the browser, which must not block).
  FrameStep Step(FrameTimer& timer, int pausedWaitMs);
  // When the next game step is due.
  FramePacer::WallClock::time_point NextFrameAt() const;
  // Frames drawn so far (`frames` counts these).
  std::int64_t FramesRun() const { return framesRun_; }
  // Ends the run: flushes the store, prints the figures, writes the screenshot. 0 on a normal
  // end, 1 when the scene failed or the screenshot could not be written.
  int Finish();

 private:
  Platform& platform_;
  SdlBackend& backend_;
  WindowRunOptions options_;
  FramePacer pacer_;
  FrameStats stats_;
  std::int64_t framesRun_ = 0;
  bool over_ = false;
};

// Runs frames until quit (or `frames`); the platform must have booted its first scene. Each
// frame runs the game steps its measured dt (or the fixed one) holds and the loop sleeps until the
// next step is due, so no more than 60 frames are drawn in a second, even where vsync would allow
// more; no frame runs while the backend is paused.
// 0 on a normal end, 1 when the scene failed or the screenshot could not be written.
int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options);
int RunWindowed(Platform& platform, SdlBackend& backend, const WindowRunOptions& options,
                FrameTimer& timer);

// Saves an RGBA capture as PNG; false (with `error`) when the file cannot be written.
bool SavePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
             std::string& error);

}  // namespace engine::sdl
