// Runs the game in a window (SDL2 + GLES3 + OpenAL backend).
#include <cstdlib>
#include <iostream>

#include <SDL.h>

#include "app/run_window.h"
#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/window_loop.h"
#ifdef __EMSCRIPTEN__
#include "app/browser_run.h"
#endif

namespace app {

namespace {

// Without XDG_RUNTIME_DIR no Wayland compositor can be reached, and probing for one only makes
// the Wayland library print an error line: SDL then tries the other drivers only. A driver the
// player names (SDL_VIDEODRIVER) still wins over this.
void SkipWaylandWithoutRuntimeDir() {
#ifndef __EMSCRIPTEN__  // the browser has a video driver of its own
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && *runtimeDir != '\0') return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
#endif
}

}  // namespace

int RunWindow(const CommandLine& cl, engine::Settings settings, engine::ScriptRegistry registry,
              const std::string& firstScene, engine::ScriptedInput input) {
  std::string error;
  SkipWaylandWithoutRuntimeDir();
  engine::sdl::SdlBackendOptions options;
  options.fullscreen = cl.fullscreen;
  options.vsync = !cl.uncapped;
  std::unique_ptr<engine::sdl::SdlBackend> backend =
      engine::sdl::SdlBackend::Create(options, error);
  if (backend == nullptr) {
    std::cerr << "tiltrace: cannot open the game window: " << error
              << "\nRun it under a display (or xvfb-run), or without a window: --headless --scene "
                 "NAME --frames N\n";
    return 2;
  }
  engine::sdl::SdlBackend& window = *backend;
  auto platform = std::make_unique<engine::Platform>(std::move(settings), std::move(registry),
                                                     std::move(backend));
  platform->UseScriptedInput(std::move(input));
  SeedPrefs(cl, platform->Prefs());
  if (!platform->Boot(firstScene)) return 2;  // the platform logged why

  engine::sdl::WindowRunOptions run;
  run.frames = cl.frames < 0 ? 0 : cl.frames;
  run.screenshot = cl.screenshot;
  run.fixedDeltaSeconds = cl.dtGiven ? cl.dt : 0.0f;
  run.uncapped = cl.uncapped;
  run.stats = cl.stats;
#ifdef __EMSCRIPTEN__
  RunInBrowser(std::move(platform), window, run, cl.dump);
  return 0;  // the browser's animation frames go on with the game
#else
  const int result = engine::sdl::RunWindowed(*platform, window, run);
  // A scene that failed to load: as in a headless run.
  return platform->Failed() ? 2 : result;
#endif
}

}  // namespace app
