// The window test session and the synthetic events the tests push.
#include "window_session.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/game_scripts.h"

namespace windowtest {

namespace fs = std::filesystem;

WindowSession::WindowSession(bool sound, std::string serverUrl) {
  // Software GL under Xvfb, the same on every machine.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Mesa unloads its driver when the last context goes; kept loaded, the leak checker can name
  // what the driver keeps (and the suppressions below match it).
  static void* const keepDriver =
      dlopen("/usr/lib/" TILTRACE_MULTIARCH "/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  (void)keepDriver;
  engine::sdl::SdlBackendOptions options;
  options.sound = sound;
  options.vsync = false;
  std::string error;
  std::unique_ptr<engine::sdl::SdlBackend> backend =
      engine::sdl::SdlBackend::Create(options, error);
  if (backend == nullptr) throw std::runtime_error("window backend: " + error);
  backend_ = backend.get();
  // The new window's own events (shown, exposed, focus) come first and would land between the
  // events a test pushes: take them now.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  fs::create_directories(temp_.Path() / "content" / "scenes");
  engine::Settings settings;
  settings.dataDir = temp_.Path() / "data";
  settings.prefsFile = temp_.Path() / "prefs.sqlite";
  settings.serverUrl = std::move(serverUrl);
  settings.contentDirs = {temp_.Path() / "content", TILTRACE_FIXTURE_CONTENT_DIR,
                          fs::path(TILTRACE_SOURCE_DIR) / "content",
                          TILTRACE_GENERATED_CONTENT_DIR};
  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  platform_ = std::make_unique<engine::Platform>(std::move(settings), std::move(registry),
                                                 std::move(backend));
}

void WindowSession::WriteScene(const std::string& name, const std::string& json) {
  std::ofstream(temp_.Path() / "content" / "scenes" / (name + ".json")) << json;
}

bool WindowSession::Boot(const std::string& scene) {
  return platform_->Boot(scene);
}

const engine::sdl::FrameCapture& WindowSession::DrawAndCapture() {
  backend_->CaptureNextFrame();
  Frame();
  return backend_->LastCapture();
}

engine::Widget& WindowSession::WidgetOf(const std::string& objectName) {
  engine::Object* object = Scene().FindIncludingHidden(objectName);
  if (object == nullptr || object->GetWidget() == nullptr) {
    throw std::runtime_error("no widget on " + objectName);
  }
  return *object->GetWidget();
}

engine::Rect WindowSession::RectOf(const std::string& objectName) {
  return engine::PlaceOnScreen(WidgetOf(objectName).layout, backend_->ScreenSize());
}

engine::Vec2 WindowSession::CentreOf(const std::string& objectName) {
  const engine::Rect r = RectOf(objectName);
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

Pixel PixelAt(const engine::sdl::FrameCapture& frame, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  return {frame.rgba.at(i), frame.rgba.at(i + 1), frame.rgba.at(i + 2)};
}

bool Near(Pixel p, engine::Vec3 color, int tolerance) {
  auto close = [&](int have, float want) { return std::abs(have - want * 255.0f) <= tolerance; };
  return close(p.r, color.x) && close(p.g, color.y) && close(p.b, color.z);
}

namespace {
void Push(SDL_Event& event) {
  if (SDL_PushEvent(&event) != 1) throw std::runtime_error(SDL_GetError());
}
}  // namespace

void PushFinger(Uint32 type, SDL_FingerID finger, engine::Vec2 at, engine::Vec2 screen) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = at.x / screen.x;
  e.tfinger.y = at.y / screen.y;
  e.tfinger.pressure = 1.0f;
  Push(e);
}

void PushMouseMotion(engine::Vec2 at, bool buttonHeld, Uint32 which) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.state = buttonHeld ? SDL_BUTTON_LMASK : 0;
  e.motion.x = static_cast<Sint32>(at.x);
  e.motion.y = static_cast<Sint32>(at.y);
  Push(e);
}

void PushMouseButton(Uint32 type, engine::Vec2 at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(at.x);
  e.button.y = static_cast<Sint32>(at.y);
  Push(e);
}

void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  Push(e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  Push(e);
}

void PushWindowEvent(SDL_WindowEventID event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  Push(e);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
}

}  // namespace windowtest

// Under the leak checker: what the system's GL, X, D-Bus and sound libraries keep for the life
// of the process is theirs, not ours.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the leak checker looks for
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus\nleak:libX11\nleak:libxcb\nleak:libGLX_mesa\nleak:libEGL_mesa\n"
         "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libSDL2\nleak:libopenal\n"
         "leak:libasound\nleak:libglapi\n";
}
