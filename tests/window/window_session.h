// A game platform on the real window backend inside a test, plus synthetic SDL events.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"
#include "support/headless_session.h"

namespace windowtest {

// Content folders: a temp folder for scenes a test writes, tests/fixtures, content/, then the
// generated track scenes.
class WindowSession {
 public:
  explicit WindowSession(bool sound = false, std::string serverUrl = "http://127.0.0.1:9/");

  // Writes a scene file into the session's own content folder.
  void WriteScene(const std::string& name, const std::string& json);
  bool Boot(const std::string& scene);
  void Frame() { platform_->RunFrame(1.0f / 60.0f); }
  // Runs one frame and returns what it drew.
  const engine::sdl::FrameCapture& DrawAndCapture();

  engine::Platform& GetPlatform() { return *platform_; }
  engine::sdl::SdlBackend& Backend() { return *backend_; }
  engine::Scene& Scene() { return platform_->CurrentScene(); }
  engine::Widget& WidgetOf(const std::string& objectName);
  engine::Rect RectOf(const std::string& objectName);
  engine::Vec2 CentreOf(const std::string& objectName);
  const std::filesystem::path& Folder() const { return temp_.Path(); }

 private:
  testsupport::TempDir temp_;
  engine::sdl::SdlBackend* backend_ = nullptr;
  std::unique_ptr<engine::Platform> platform_;
};

struct Pixel {
  int r, g, b;
};
Pixel PixelAt(const engine::sdl::FrameCapture& frame, int x, int y);
// True when the pixel is within `tolerance` of the colour (0..1 channels) on every channel.
bool Near(Pixel p, engine::Vec3 color, int tolerance = 6);

// Synthetic SDL events, positions in window pixels.
void PushFinger(Uint32 type, SDL_FingerID finger, engine::Vec2 at, engine::Vec2 screen);
void PushMouseMotion(engine::Vec2 at, bool buttonHeld, Uint32 which = 0);
void PushMouseButton(Uint32 type, engine::Vec2 at);
void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE);
void PushText(const char* text);
void PushWindowEvent(SDL_WindowEventID event);
void PushQuit();

}  // namespace windowtest
