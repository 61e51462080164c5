// A window run in the browser: one frame step per animation frame.
#pragma once

#include <memory>

#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/window_loop.h"

namespace app {

// Hands the booted game to the browser's animation frames and returns at once; the page hears
// of the first frame and of the run's end (with the dump when `dump`).
void RunInBrowser(std::unique_ptr<engine::Platform> platform, engine::sdl::SdlBackend& backend,
                  const engine::sdl::WindowRunOptions& options, bool dump);

}  // namespace app
