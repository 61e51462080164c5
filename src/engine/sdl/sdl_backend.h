// The window backend: SDL2 window and input, OpenGL ES 3 drawing, OpenAL Soft sound.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/pointer_slots.h"
#include "engine/sdl/font.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/sdl/ui_renderer.h"
#include "engine/silent_audio.h"

namespace engine::sdl {

class OpenAlDevice;

// How the OpenGL ES context is made on an X11 desktop. Mesa gives the same pictures through
// both; GLX presents a frame far more cheaply under Xvfb. Phones and the web always use EGL.
enum class X11Context { Glx, Egl };

struct SdlBackendOptions {
  int width = 1280;  // landscape
  int height = 720;
  bool fullscreen = false;  // start full screen (F11 toggles)
  bool vsync = true;
  bool sound = true;  // false: the silent device, without trying OpenAL
  // TILTRACE_X11_CONTEXT=glx or =egl in the environment overrides this (for measuring both).
  X11Context x11Context = X11Context::Glx;
  std::string title = "Tiltrace";
};

// An RGBA picture of a drawn frame, rows top to bottom.
struct FrameCapture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class SdlBackend : public Backend {
 public:
  // Opens the window, the GL context and the sound device. Null, with `error`, when there is
  // no display or no OpenGL ES 3 (sound failing only makes the game silent, with one message).
  static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options, std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void Attach(const Clock& clock, const ContentLibrary& content) override;
  AudioDevice& Audio() override;
  Vec2 ScreenSize() const override;  // the drawable size in pixels
  void PumpEvents(InputQueue& queue) override;
  void Draw(Scene& scene, const UiEvents& ui) override;
  void SceneLoaded(Scene& scene) override;
  void SceneStarted(Scene& scene) override;
  void SceneUnloading(Scene& scene) override;
  void OpenUrl(const std::string& url) override;
  void KeepScreenOn(bool on) override;

  // Focus lost or the app in the background: the loop runs no frames until it comes back.
  bool Paused() const { return paused_; }
  // While paused: waits up to `timeoutMs` for window events and handles only those (resume,
  // quit); input is dropped. What they tell the game comes with the next PumpEvents.
  void WaitWhilePaused(int timeoutMs);
  // The window was closed or the system ends the app (also told to the game as a QuitEvent).
  bool QuitAsked() const { return quitAsked_; }

  // The next Draw keeps a copy of the frame it drew (read before the buffers swap).
  void CaptureNextFrame() { captureNext_ = true; }
  const FrameCapture& LastCapture() const { return capture_; }

  bool OverlayShown() const { return overlay_; }
  int LastFrameDrawCalls() const { return lastDrawCalls_; }
  std::int64_t LastFrameVertices() const { return gfx_->scene.LastFrameVertices(); }
  bool HasSound() const { return openAl_ != nullptr; }
  // Rumbles the gamepad, when one is connected.
  void Vibrate(int milliseconds) override { Rumble(milliseconds); }
  // Runs the gamepad's motors for `milliseconds` (an impact, the finish); false without a
  // gamepad that can.
  bool Rumble(int milliseconds);
  SDL_Window* Window() const { return window_; }
  std::size_t StaticBatchCount() const { return gfx_->scene.StaticBatchCount(); }

 private:
  SdlBackend() = default;
  bool Init(const SdlBackendOptions& options, std::string& error);
  void HandleEvent(const SDL_Event& event, InputQueue& queue);
  void HandleKey(const SDL_KeyboardEvent& key, InputQueue& queue);
  void HandleFinger(const SDL_Event& event, InputQueue& queue);
  void HandleWindowEvent(const SDL_WindowEvent& window, InputQueue& queue);
  void SetPaused(bool paused, InputQueue& queue);
  Vec2 MouseToPixels(int x, int y) const;
  void SyncTextInput(const UiEvents& ui);
  std::string OverlayText() const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SDL_GameController* gamepad_ = nullptr;
  SDL_Sensor* accelerometer_ = nullptr;
  std::unique_ptr<OpenAlDevice> openAl_;
  SilentAudioDevice silent_;
  bool sdlStarted_ = false;

  // Everything holding GL objects, so it goes before the context does.
  struct Graphics {
    Font font;
    PictureCache pictures;
    SceneRenderer scene;
    UiRenderer ui;
  };
  std::unique_ptr<Graphics> gfx_;
  DrawPasses passes_;
  BlobShadows shadows_;

  bool paused_ = false;
  bool quitAsked_ = false;
  InputQueue whileAway_;  // what the window told while paused, for the next PumpEvents
  bool fullscreen_ = false;
  bool overlay_ = false;
  bool textInputOn_ = false;
  PointerSlots fingers_;  // SDL finger -> pointer 1, 2, ...

  bool captureNext_ = false;
  FrameCapture capture_;
  int lastDrawCalls_ = 0;
  // Free heap pages go back to the system after a scene's first frame (its load's scratch)
  // and then every ten seconds or so: what drawing frees in pieces would otherwise stay
  // resident and creep up over a long race. Each return takes about a millisecond.
  static constexpr int kFramesBetweenFreedMemoryReturns = 600;
  int framesUntilFreedMemoryReturns_ = kFramesBetweenFreedMemoryReturns;
  std::chrono::steady_clock::time_point lastDrawAt_{};
  float smoothedFrameSeconds_ = 1.0f / 60.0f;
};

}  // namespace engine::sdl
