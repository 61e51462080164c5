// SDL2 window, GLES 3 context, event translation (keys, pad, tilt, mouse, fingers, text), drawing.
#include "engine/sdl/sdl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/analog_grid.h"
#include "engine/log.h"
#include "engine/sdl/freed_memory.h"
#include "engine/sdl/gl_program.h"
#include "engine/sdl/openal_device.h"
#include "engine/sdl/tilt_axes.h"
#include "engine/ui_events.h"

namespace engine::sdl {

namespace {
constexpr float kStickDeadZone = 0.12f;
constexpr float kFrameSmoothing = 0.1f;  // share of the newest frame in the shown frame time

// The keys the game reads, in its own key codes; the others are the window's own or none.
std::optional<KeyCode> KeyCodeOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Enter;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_AC_BACK:  // the phone's back button
      return KeyCode::PhoneBack;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    default:
      return std::nullopt;
  }
}

std::optional<KeyCode> PadKeyCodeOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return KeyCode::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return KeyCode::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return KeyCode::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return KeyCode::PadRight;
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::PadA;
    case SDL_CONTROLLER_BUTTON_B:
      return KeyCode::PadB;
    default:
      return std::nullopt;
  }
}

// Without a window manager nobody resizes the window on its way to full screen, while SDL
// already reports the desktop's size: the frame would be drawn larger than the window. So the
// window takes the desktop's size itself first, and keeps its own size for leaving full screen.
bool EnterDesktopFullscreen(SDL_Window* window) {
  int windowedWidth = 0, windowedHeight = 0;
  SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
  SDL_Rect display;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) == 0) {
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
  }
  const bool done = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  SDL_SetWindowSize(window, windowedWidth, windowedHeight);  // full screen: only remembered
  return done;
}
}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options,
                                               std::string& error) {
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  if (!backend->Init(options, error)) return nullptr;
  return backend;
}

bool SdlBackend::Init(const SdlBackendOptions& options, std::string& error) {
  X11Context x11Context = options.x11Context;
  if (const char* chosen = SDL_getenv("TILTRACE_X11_CONTEXT")) {
    if (std::string(chosen) == "egl") x11Context = X11Context::Egl;
    if (std::string(chosen) == "glx") x11Context = X11Context::Glx;
  }
  // Only the X11 video driver reads this hint; elsewhere the GLES context comes through EGL.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, x11Context == X11Context::Egl ? "1" : "0",
                          SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
  // Without a display SDL falls back to a driver that shows nothing: a window run there would
  // look like a hang. Only a driver chosen on purpose (SDL_VIDEODRIVER) may be one of those. A
  // display that is there but refused one connection (seen under a loaded X server) gets two
  // more tries before the run gives up.
  std::string driver;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    driver = SDL_GetCurrentVideoDriver();
    const bool showsNothing = driver == "offscreen" || driver == "dummy";
    if (!showsNothing || SDL_getenv("SDL_VIDEODRIVER") != nullptr) break;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_getenv("DISPLAY") == nullptr || attempt == 2) {
      error = "no display (SDL found only its '" + driver + "' video driver, which shows nothing)";
      return false;
    }
    SDL_Delay(100);
  }
  sdlStarted_ = true;
  // Pads and sensors are extras: the game runs without them.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_InitSubSystem(SDL_INIT_SENSOR);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  if (options.fullscreen) fullscreen_ = EnterDesktopFullscreen(window_);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // Desktop SDL starts with text input on; it belongs to a focused text field only.
  SDL_StopTextInput();

  gfx_ = std::make_unique<Graphics>();
  std::string fontError;
  if (!gfx_->font.Load(TILTRACE_FONT_FILE, fontError)) Log(fontError + ": drawing no text");
  if (!gfx_->scene.Init(gfx_->pictures, error) ||
      !gfx_->ui.Init(gfx_->pictures, gfx_->font, error)) {
    return false;
  }
  gfx_->font.ReleaseAtlas();
  // Every program of the run is built: the compiler's built-in function library can go.
  glReleaseShaderCompiler();
  // A measuring run may leave passes out, to see what each one costs.
  if (const char* off = SDL_getenv("TILTRACE_PASSES_OFF")) {
    std::string unknown;
    passes_ = PassesWithout(off, unknown);
    if (!unknown.empty()) Log("TILTRACE_PASSES_OFF: " + unknown + " ignored");
    gfx_->scene.SetPasses(passes_);
  }

  if (options.sound) openAl_ = OpenAlDevice::Open();
  if (openAl_ == nullptr) Log("no audio device: running silent");

  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
      accelerometer_ = SDL_SensorOpen(i);
      break;
    }
  }
  for (int i = 0; i < SDL_NumJoysticks() && gamepad_ == nullptr; ++i) {
    if (SDL_IsGameController(i)) gamepad_ = SDL_GameControllerOpen(i);
  }
  lastDrawAt_ = std::chrono::steady_clock::now();
  return true;
}

SdlBackend::~SdlBackend() {
  if (context_ != nullptr) SDL_GL_MakeCurrent(window_, context_);
  gfx_.reset();
  openAl_.reset();
  if (gamepad_ != nullptr) SDL_GameControllerClose(gamepad_);
  if (accelerometer_ != nullptr) SDL_SensorClose(accelerometer_);
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  // Counted per subsystem, so a second backend (tests make several) keeps its own running.
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

void SdlBackend::Attach(const Clock& clock, const ContentLibrary& content) {
  silent_.SetClock(clock);
  gfx_->pictures.SetContent(&content);
}

void SdlBackend::OpenUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) Log("cannot open " + url + ": " + SDL_GetError());
}

void SdlBackend::KeepScreenOn(bool on) {
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool SdlBackend::Rumble(int milliseconds) {
  if (gamepad_ == nullptr || milliseconds <= 0) return false;
  // The low-frequency motor a little softer than the high one: a knock more than a drone.
  return SDL_GameControllerRumble(gamepad_, 0xB000, 0xFFFF, static_cast<Uint32>(milliseconds)) == 0;
}

AudioDevice& SdlBackend::Audio() {
  if (openAl_ != nullptr) return *openAl_;
  return silent_;
}

Vec2 SdlBackend::ScreenSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlBackend::MouseToPixels(int x, int y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Vec2 drawable = ScreenSize();
  const float sx = ww > 0 ? drawable.x / ww : 1.0f, sy = wh > 0 ? drawable.y / wh : 1.0f;
  return {x * sx, y * sy};
}

void SdlBackend::PumpEvents(InputQueue& queue) {
  for (InputEvent& told : whileAway_) queue.push_back(std::move(told));
  whileAway_.clear();
  SDL_Event event;
  // Once the game is away, what follows in the queue belongs to the pause (WaitWhilePaused).
  while (!paused_ && SDL_PollEvent(&event)) HandleEvent(event, queue);
}

void SdlBackend::WaitWhilePaused(int timeoutMs) {
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, timeoutMs)) return;
  do {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
      case SDL_APP_DIDENTERFOREGROUND:
      case SDL_WINDOWEVENT:
        HandleEvent(event, whileAway_);
        break;
      default:
        break;  // input while away is dropped
    }
  } while (SDL_PollEvent(&event));
}

void SdlBackend::HandleEvent(const SDL_Event& event, InputQueue& queue) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quitAsked_ = true;
      queue.push_back(QuitEvent{});
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      SetPaused(true, queue);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false, queue);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window, queue);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key, queue);
      break;
    case SDL_TEXTINPUT:
      queue.push_back(TextEvent{event.text.text});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come below
      queue.push_back(
          PointerInput{0, PointerPhase::Move, MouseToPixels(event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) break;
      const PointerPhase phase =
          event.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
      queue.push_back(PointerInput{0, phase, MouseToPixels(b.x, b.y)});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(event, queue);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (gamepad_ == nullptr) gamepad_ = SDL_GameControllerOpen(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (gamepad_ != nullptr &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gamepad_)) == event.cdevice.which) {
        SDL_GameControllerClose(gamepad_);
        gamepad_ = nullptr;
        queue.push_back(AxisEvent{"Horizontal", 0.0f});
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (const std::optional<KeyCode> code = PadKeyCodeOf(event.cbutton.button)) {
        queue.push_back(KeyEvent{*code, true, false});
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // On the thousandths' grid, as the tilt: the stick's replay keeps a few digits a step.
        float value = OnAnalogGrid(std::clamp(event.caxis.value / 32767.0f, -1.0f, 1.0f));
        if (std::abs(value) < kStickDeadZone) value = 0.0f;
        queue.push_back(AxisEvent{"Horizontal", value});
      }
      break;
    case SDL_SENSORUPDATE:
      if (accelerometer_ != nullptr &&
          event.sensor.which == SDL_SensorGetInstanceID(accelerometer_)) {
        const float* d = event.sensor.data;
        const SDL_DisplayOrientation orientation =
            SDL_GetDisplayOrientation(SDL_GetWindowDisplayIndex(window_));
        queue.push_back(TiltEvent{TiltInScreenAxes(Vec3(d[0], d[1], d[2]), orientation)});
      }
      break;
    default:
      break;
  }
}

void SdlBackend::HandleFinger(const SDL_Event& event, InputQueue& queue) {
  const SDL_TouchFingerEvent& f = event.tfinger;
  const Vec2 screen = ScreenSize();
  const Vec2 at{f.x * screen.x, f.y * screen.y};
  if (event.type == SDL_FINGERDOWN) {
    std::optional<int> dropped;
    const int pointer = fingers_.Take(f.fingerId, dropped);
    // A finger whose lift never came.
    if (dropped) queue.push_back(PointerInput{*dropped, PointerPhase::Gone, at});
    queue.push_back(PointerInput{pointer, PointerPhase::Down, at});
  } else if (const std::optional<int> pointer = fingers_.Find(f.fingerId)) {
    if (event.type == SDL_FINGERMOTION) {
      queue.push_back(PointerInput{*pointer, PointerPhase::Move, at});
    } else {
      queue.push_back(PointerInput{*pointer, PointerPhase::Up, at});
      queue.push_back(PointerInput{*pointer, PointerPhase::Gone, at});
      fingers_.Release(f.fingerId);
    }
  }
}

// The window's own keys act here; the game's go to the queue, translated.
void SdlBackend::HandleKey(const SDL_KeyboardEvent& key, InputQueue& queue) {
  const bool down = key.type == SDL_KEYDOWN;
  if (down && !key.repeat && key.keysym.sym == SDLK_F3) overlay_ = !overlay_;
  if (down && !key.repeat && key.keysym.sym == SDLK_F11) {
    fullscreen_ = !fullscreen_;
    if (fullscreen_)
      EnterDesktopFullscreen(window_);
    else
      SDL_SetWindowFullscreen(window_, 0);
  }
  if (const std::optional<KeyCode> code = KeyCodeOf(key.keysym.sym)) {
    queue.push_back(KeyEvent{*code, down, (key.keysym.mod & KMOD_SHIFT) != 0});
  }
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& window, InputQueue& queue) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      SetPaused(true, queue);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      SetPaused(false, queue);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      queue.push_back(PointerInput{0, PointerPhase::Gone, {}});
      break;
    default:
      break;
  }
}

void SdlBackend::SetPaused(bool paused, InputQueue& queue) {
  if (paused == paused_) return;
  paused_ = paused;
  if (openAl_ != nullptr) openAl_->PauseAll(paused);
  // The game lets go of every key and pointer; the fingers' numbers are free again.
  if (paused) fingers_.ReleaseAll();
  queue.push_back(FocusEvent{!paused});
}

void SdlBackend::SyncTextInput(const UiEvents& ui) {
  const bool wanted = ui.Focused() != nullptr;
  if (wanted == textInputOn_) return;
  textInputOn_ = wanted;
  if (wanted)
    SDL_StartTextInput();  // on phones this brings up the on-screen keyboard
  else
    SDL_StopTextInput();
}

void SdlBackend::SceneLoaded(Scene& scene) {
  gfx_->scene.SceneLoaded(scene);
  shadows_.SceneLoaded(scene);
}

void SdlBackend::SceneStarted(Scene& scene) {
  // Whatever the driver compiles or uploads at a first draw is done here, behind the load; a
  // picture only a widget the scripts hid at the start shows (a race's finish badges) is made
  // when it first shows instead, and held only from then.
  const Vec2 size = ScreenSize();
  gfx_->scene.WarmUp(scene, size);
  gfx_->ui.WarmUp(scene, size);
  WaitForDrawing();
  framesUntilFreedMemoryReturns_ = 1;  // after the first frame, which stays as quick as it was
}

void SdlBackend::SceneUnloading(Scene&) {
  gfx_->scene.SceneUnloading();
  shadows_.SceneUnloading();
}

std::string SdlBackend::OverlayText() const {
  char text[128];
  std::snprintf(text, sizeof text, "fps %.1f\nframe %.2f ms\ndraw calls %d",
                smoothedFrameSeconds_ > 0 ? 1.0 / smoothedFrameSeconds_ : 0.0,
                smoothedFrameSeconds_ * 1000.0, lastDrawCalls_);
  return text;
}

void SdlBackend::Draw(Scene& scene, const UiEvents& ui) {
  SyncTextInput(ui);
  const auto now = std::chrono::steady_clock::now();
  const float frameSeconds = std::chrono::duration<float>(now - lastDrawAt_).count();
  lastDrawAt_ = now;
  smoothedFrameSeconds_ += (frameSeconds - smoothedFrameSeconds_) * kFrameSmoothing;

  // The shadows' ray casts are done before any drawing starts.
  shadows_.Cast(scene);
  const Vec2 size = ScreenSize();
  int drawCalls = gfx_->scene.Draw(scene, shadows_.Shadows(), size);
  if (passes_.ui) {
    drawCalls += gfx_->ui.Draw(scene, ui, size, overlay_ ? OverlayText() : std::string());
  }
  lastDrawCalls_ = drawCalls;

  if (captureNext_) {
    captureNext_ = false;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    capture_.width = w;
    capture_.height = h;
    capture_.rgba.resize(pixels.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {  // GL rows run bottom to top
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row), row,
                  capture_.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    // What the player sees is opaque, whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < capture_.rgba.size(); i += 4) capture_.rgba[i] = 255;
  }
  SDL_GL_SwapWindow(window_);
  if (--framesUntilFreedMemoryReturns_ == 0) {
    framesUntilFreedMemoryReturns_ = kFramesBetweenFreedMemoryReturns;
    ReturnFreedMemory();
  }
}

}  // namespace engine::sdl
